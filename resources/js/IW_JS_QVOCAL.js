// Day arithmetic of the date controls' page scripts (calendar, date picker).
// Served at /js/QVOCAL.js.

// Days of month m (0 to 11) of year y.
function QVOCalDaysIn(m, y) {
  if (m == 1) return (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) ? 29 : 28;
  return [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][m];
}

// Weekday of a date (month 0 to 11), 0 = Sunday; years below 100 are taken
// as written.
function QVOCalWeekday(y, m, d) {
  var t = new Date(2000, 0, 1);
  t.setFullYear(y, m, d);
  return t.getDay();
}
