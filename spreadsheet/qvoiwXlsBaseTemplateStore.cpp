#include "spreadsheet/qvoiwXlsBaseTemplateStore.h"
