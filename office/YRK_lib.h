#pragma once
// The skinned dialog form and its self-drawn buttons.
#include "office/CForm.h"
#include "office/DialogPictures.h"
#include "office/SensButtons.h"
