// The unit has no code on Linux; the file keeps the library target non-empty until other units land.
#include "zorResModule.h"
