#pragma once
// posend's generated form. uic puts its classes into a namespace Ui, which would clash with the
// platform's Ui(), so the name is changed while the form is read; use Ui_posend.
#define Ui UiForms
#include "ui_posend.h"
#undef Ui
