#pragma once
// The library's helpers for strings, the settings store, programs and paths, files, images and icons,
// windows and keys, and text measuring.
#include "zorUni_Lib_Files.h"
#include "zorUni_Lib_Images.h"
#include "zorUni_Lib_Program.h"
#include "zorUni_Lib_Registry.h"
#include "zorUni_Lib_Strings.h"
#include "zorUni_Lib_TextMeasure.h"
#include "zorUni_Lib_Window.h"
