#pragma once
// The test engine and its data access, in one include.
#include "engine/DbAccount.h"
#include "engine/Digest.h"
#include "engine/KvrUnit.h"
#include "foundation/DbFuncs.h"
