#pragma once
// The foundation's stateless routines for texts, dates, files, version texts, plural forms and the XOR
// scrambler. None keeps state between calls, shows anything or writes a log.
#include "foundation/BitmapEffects.h"
#include "foundation/CanvasText.h"
#include "platform/system/Cp1251.h"
#include "foundation/DateFuncs.h"
#include "foundation/DbFuncs.h"
#include "foundation/FileFuncs.h"
#include "foundation/Global.h"
#include "foundation/Plural.h"
#include "foundation/StrFuncs.h"
#include "foundation/TextLines.h"
#include "foundation/VersionFuncs.h"
#include "foundation/XorCrypt.h"
