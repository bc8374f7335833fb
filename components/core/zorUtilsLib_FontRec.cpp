/*
 * Copies a font record's name, size and style onto a font object.
 */
#include "zorUtilsLib_FontRec.h"

void AssignFontRec(TFont &Font, const TFontRec &FontRec)
{
    Font.SetName(FontRec.Name);
    Font.SetSize(FontRec.Size);
    Font.SetStyle(FontRec.Style);
}
