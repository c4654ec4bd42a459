// The editing sweep (lib/sweeppages.mjs), its second part: every control of
// the other string-grid pages and of the grid test program's string grid.
import { SWEEP_PARTS, sweepTest } from './lib/sweeppages.mjs';

sweepTest('every control in edit: the other string-grid pages', SWEEP_PARTS.rest);
