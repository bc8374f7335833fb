#pragma once
// The light lists and collections and the thread base of the library.
#include "zorClasses_Lists.h"
#include "zorClasses_Thread.h"
