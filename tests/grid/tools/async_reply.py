"""Checks a callback reply of the grid and runs its scripts.

usage: async_reply.py REPLY.xml GRIDNAME

The reply must be well-formed XML with a <response> root; the text of its
<execute> and <updateinit> parts must pass `node --check`. Then the scripts
run in node beside the grid's client script, with the grid's reply
functions replaced by recorders. Output, one line per call in order:
  CELL <col> <row> <json text>      one entry of a GASetCell list, decoded
  CALL <name> <json arguments>      any other GA* call
  ERROR <json message>              the reply's <error> element
  MESSAGE <json message>            its <message> element (refused values,
                                    or a failed handler's error beside
                                    what it drew)
Exit status 1 with a message when a check fails.
"""
import json
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

reply_path, grid = sys.argv[1], sys.argv[2]
src = os.environ.get("QOR_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", "..", ".."))
client = os.path.join(src, "resources", "js", "IW_JS_QVOGRID.js")

with open(reply_path, "rb") as f:
    data = f.read()
try:
    root = ET.fromstring(data)
except ET.ParseError as e:
    sys.exit("reply is not well-formed XML: %s" % e)
if root.tag != "response":
    sys.exit("root element is %s" % root.tag)
error = root.find("error")
if error is not None:
    print("ERROR " + json.dumps(error.text or ""))
message = root.find("message")
if message is not None:
    print("MESSAGE " + json.dumps(message.text or ""))
script = ""
for part in ("execute", "updateinit"):
    el = root.find(part)
    if el is not None and el.text:
        script += el.text + "\n"
for control in root.iter("control"):
    print("CONTROL " + json.dumps(dict(control.attrib), sort_keys=True))

with tempfile.NamedTemporaryFile("w", suffix=".js", delete=False, encoding="utf-8") as f:
    f.write(script)
    script_path = f.name
try:
    check = subprocess.run(["node", "--check", script_path], capture_output=True, text=True)
    if check.returncode != 0:
        sys.exit("reply script does not parse: " + check.stderr)
    runner = r"""
const fs = require('fs'), vm = require('vm');
const [clientPath, scriptPath, grid] = process.argv.slice(1);
globalThis.navigator = { userAgent: 'node', appName: 'Netscape' };
globalThis.window = globalThis;
globalThis.document = { getElementById: () => null, getElementsByName: () => [] };
vm.runInThisContext(fs.readFileSync(clientPath, 'utf8'));
const out = [];
const record = (name) => (...args) => out.push('CALL ' + name + ' ' +
  JSON.stringify(args.map((a) => (a !== null && typeof a === 'object' && !Array.isArray(a)) ? '[object]' : a)));
for (const name of ['GASetRows', 'GASetRowOffset', 'GASetCellState', 'GASetCtrl', 'GARowChange',
                    'GASetEditRow', 'GAEdit', 'GAPost', 'GACancel', 'GAPostValidate', 'GAValidate',
                    'GAClearEntries', 'GAKeepCell'])
  globalThis[name] = record(name);
globalThis.GASetCell = (obj, values) => {
  for (const e of String(values).split('~')) {
    if (e === '') continue;
    const p1 = e.indexOf('|'), p2 = e.indexOf('|', p1 + 1);
    out.push('CELL ' + e.slice(0, p1) + ' ' + e.slice(p1 + 1, p2) + ' ' + JSON.stringify(GADec(e.slice(p2 + 1))));
  }
};
globalThis[grid + 'Obj'] = { id: grid };
globalThis[grid + 'IWCL'] = {};
globalThis.submval = '';
globalThis.FindElem = () => ({ value: '' });
vm.runInThisContext(fs.readFileSync(scriptPath, 'utf8'));
console.log(out.join('\n'));
"""
    run = subprocess.run(["node", "-e", runner, client, script_path, grid], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("reply script failed: " + run.stderr)
    sys.stdout.write(run.stdout)
finally:
    os.unlink(script_path)
