#include "FRAME_TimerText.h"

#include "QT_TRACES/TRACES_Interface.h"

#include <QMutex>
#include <QMutexLocker>
#include <QVector>

#include <algorithm>
#include <climits>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#define TIMER_TEXT_LOCATION(Function) \
    (QStringLiteral("FRAME_LIBRARY/FRAME_TimerText " Function "() Line ") + QString::number(__LINE__) + " ")

namespace
{
char const FONT_PATTERN[] = "Liberation Sans:bold";
// 26.6 fixed point throughout, as FreeType counts.
FT_F26Dot6 const PIXEL_SIZE = 35 * 64;
// Glyphs are placed on quarter pixels.
FT_Pos const POSITION_STEP = 16;
FT_Int32 const LOAD_FLAGS = FT_LOAD_TARGET_LIGHT;

// The font, opened at the first picture.
struct T_FONT
{
    FT_Face Face = nullptr;
};

// The matched font file and face index, or the reason there is none.
QString MatchFont(QByteArray &File, int &Index)
{
    FcPattern *Pattern = FcNameParse(reinterpret_cast<FcChar8 const *>(FONT_PATTERN));
    if (Pattern == nullptr)
        return QStringLiteral("Cannot parse the font pattern");
    FcConfigSubstitute(nullptr, Pattern, FcMatchPattern);
    FcDefaultSubstitute(Pattern);
    FcResult Result = FcResultNoMatch;
    FcPattern *Match = FcFontMatch(nullptr, Pattern, &Result);
    FcPatternDestroy(Pattern);
    FcChar8 *Path = nullptr;
    if (Match == nullptr || FcPatternGetString(Match, FC_FILE, 0, &Path) != FcResultMatch || Path == nullptr)
    {
        if (Match != nullptr)
            FcPatternDestroy(Match);
        return QStringLiteral("No font matches \"") + FONT_PATTERN + '"';
    }
    File = QByteArray(reinterpret_cast<char const *>(Path));
    Index = 0;
    FcPatternGetInteger(Match, FC_INDEX, 0, &Index);
    FcPatternDestroy(Match);
    return QString();
}

T_FONT const *Font()
{
    static T_FONT const *const Loaded = []() -> T_FONT const * {
        static T_FONT F;
        QByteArray File;
        int Index = 0;
        QString Error = MatchFont(File, Index);
        FT_Library Library = nullptr;
        if (Error.isEmpty() &&
            (FT_Init_FreeType(&Library) != 0 || FT_New_Face(Library, File.constData(), Index, &F.Face) != 0 ||
             FT_Set_Char_Size(F.Face, 0, PIXEL_SIZE, 0, 0) != 0))
            Error = QStringLiteral("Cannot open the font ") + QString::fromLocal8Bit(File);
        if (Error.isEmpty())
            return &F;
        QvTracesLevelError(TIMER_TEXT_LOCATION("Font") + "No text on the timer pictures: " + Error, 0);
        return nullptr;
    }();
    return Loaded;
}

// Source-over of Colour at coverage Cover (0-255) on one non-premultiplied pixel.
QRgb Blend(QRgb Under, QRgb Colour, int Cover)
{
    int const UnderAlpha = qAlpha(Under) * (255 - Cover) / 255;
    int const Alpha = Cover + UnderAlpha;
    auto Mix = [&](int Top, int Bottom) { return (Top * Cover + Bottom * UnderAlpha + Alpha / 2) / Alpha; };
    return qRgba(Mix(qRed(Colour), qRed(Under)), Mix(qGreen(Colour), qGreen(Under)), Mix(qBlue(Colour), qBlue(Under)),
                 Alpha);
}
}

bool FrameHlp_DrawTimerText(QImage &Image, QString const &Text, QRgb Colour)
{
    static QMutex Lock;
    QMutexLocker const Locked(&Lock);
    T_FONT const *F = Font();
    if (F == nullptr || Image.depth() != 32)
        return false;
    int const Width = Image.width();
    int const Height = Image.height();

    // Layout: unhinted advances, ink box from the hinted outlines.
    QVector<FT_UInt> Glyphs;
    for (uint const Code : Text.toUcs4())
        Glyphs.append(FT_Get_Char_Index(F->Face, Code));
    QVector<FT_Pos> Advances;
    FT_Pos Total = 0;
    FT_Pos Top = LONG_MIN;
    FT_Pos Bottom = LONG_MAX;
    FT_Set_Transform(F->Face, nullptr, nullptr);
    for (FT_UInt const Glyph : Glyphs)
    {
        FT_Pos Advance = 0;
        if (FT_Load_Glyph(F->Face, Glyph, LOAD_FLAGS) == 0)
        {
            FT_Glyph_Metrics const &M = F->Face->glyph->metrics;
            Advance = (F->Face->glyph->linearHoriAdvance + 512) >> 10;
            if (M.width > 0 && M.height > 0)
            {
                Top = std::max(Top, M.horiBearingY);
                Bottom = std::min(Bottom, M.horiBearingY - M.height);
            }
        }
        Advances.append(Advance);
        Total += Advance;
    }
    int const InkHeight = Top > Bottom ? int((Top - Bottom + 32) >> 6) : 0;
    int const X = (Width - int((Total + 32) >> 6)) >> 1;
    int const Baseline = Height - ((Height - InkHeight) >> 1);

    FT_Pos Pen = FT_Pos(X) * 64;
    for (int Position = 0; Position < Glyphs.size(); ++Position)
    {
        FT_Vector Shift = {(Pen & 63) / POSITION_STEP * POSITION_STEP, 0};
        FT_Set_Transform(F->Face, nullptr, &Shift);
        if (FT_Load_Glyph(F->Face, Glyphs.at(Position), LOAD_FLAGS | FT_LOAD_RENDER) == 0)
        {
            FT_GlyphSlot const Slot = F->Face->glyph;
            FT_Bitmap const &Bitmap = Slot->bitmap;
            int const Left = int(Pen >> 6) + Slot->bitmap_left;
            int const FirstRow = Baseline - Slot->bitmap_top;
            if (Bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
                for (int Row = 0; Row < int(Bitmap.rows); ++Row)
                {
                    int const Y = FirstRow + Row;
                    if (Y < 0 || Y >= Height)
                        continue;
                    auto *Line = reinterpret_cast<QRgb *>(Image.scanLine(Y));
                    unsigned char const *Cover = Bitmap.buffer + Row * Bitmap.pitch;
                    for (int Column = 0; Column < int(Bitmap.width); ++Column)
                    {
                        int const At = Left + Column;
                        if (At >= 0 && At < Width && Cover[Column] != 0)
                            Line[At] = Blend(Line[At], Colour, Cover[Column]);
                    }
                }
        }
        Pen += Advances.at(Position);
    }
    FT_Set_Transform(F->Face, nullptr, nullptr);
    return true;
}
