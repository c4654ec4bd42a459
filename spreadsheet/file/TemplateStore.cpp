#include "spreadsheet/file/TemplateStore.h"
