#ifndef HDR_CLASSLUTGENERICLIBRARY_H
#define HDR_CLASSLUTGENERICLIBRARY_H

// One user LUT library: a folder of LUT files, each named by a UUID with an
// "INFO_" side file and, when the LUT was rewritten on import, a "_Modified"
// copy, mirrored into per-slot catalogue variables. Clients drive it through
// its import, export, erase, erase-all and label variables.

#include "QT_UTILS/UTILS_VarEvtSrc.h"

#include <QFileInfo>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class CLASS_VARS;
class CLASS_VARS_BOOL;
class CLASS_VARS_BOOL_ARRAY;
class CLASS_VARS_DIM;
class CLASS_VARS_INDEX;
class CLASS_VARS_STRING;
template <typename T> class CLASS_VARS_SIGNED;
template <typename T> class CLASS_VARS_UNSIGNED;
class QSettings;

typedef int SDWord;

namespace LUT
{
class CLASS_LUT_CUBE;

class CLASS_LUT_GENERIC_LIBRARY : public QObject
{
    Q_OBJECT
public:
    // Largest file an import accepts.
    static qint64 const MaxImportFileSize = 2097152;

    CLASS_LUT_GENERIC_LIBRARY(QString const &libraryPath, CLASS_VARS_STRING *importPathVar,
                              CLASS_VARS_STRING *importLabelVar, CLASS_VARS_STRING *importDescVar,
                              CLASS_VARS_SIGNED<int> *importStatusVar, CLASS_VARS_SIGNED<int> *importSlotNumberVar,
                              CLASS_VARS_SIGNED<int> *importRequestVar, CLASS_VARS_SIGNED<int> *importColorSpaceVar,
                              CLASS_VARS_SIGNED<int> *importOutColorSpaceVar, CLASS_VARS_BOOL_ARRAY *importFileTypeVar,
                              CLASS_VARS_STRING *exportPathVar, CLASS_VARS_SIGNED<int> *exportStatusVar,
                              CLASS_VARS_SIGNED<int> *exportLutNumberVar, CLASS_VARS_STRING *exportedNameVar,
                              CLASS_VARS_SIGNED<int> *exportRequestVar, CLASS_VARS_BOOL *isUsedVar,
                              CLASS_VARS_STRING *fileNameVar, CLASS_VARS_STRING *hashNameVar,
                              CLASS_VARS_STRING *labelVar, CLASS_VARS_STRING *descVar,
                              CLASS_VARS_UNSIGNED<unsigned int> *fileSizeVar, CLASS_VARS_BOOL *isValidVar,
                              CLASS_VARS_BOOL *eraseVar, CLASS_VARS_BOOL *eraseAllVar,
                              CLASS_VARS_UNSIGNED<unsigned int> *crcVar, CLASS_VARS_DIM const *libraryDim,
                              CLASS_VARS_INDEX const *libraryIndex, QObject *parent = nullptr);
    ~CLASS_LUT_GENERIC_LIBRARY() override;

    // 0 conversion, 1 correction and keyer.
    virtual int GetLibraryType() const = 0;
    virtual void ParseIniFileAndAddToLib(QSettings const &info, QFileInfo const &lutFile) = 0;
    virtual void AddToLibAndSaveIniFile(QSettings &info, QFileInfo const &lutFile, QString const &name, int slot,
                                        QString const &label, QString const &description, bool modified) = 0;
    virtual bool CheckINIFileOfLut(QFileInfo const &infoFile) const;

    QString CreateNewHashnameToImport(QString const &name) const;
    bool CheckFileCompatibility(QString const &suffix);
    int GetFreeSlotInLibrary() const;
    void CommunAddInLutLibrary(QFileInfo const &lutFile, QString const &name, int linearIndex, QString const &label,
                               QString const &description);

    QString const &GetLutLibraryPath() const { return libraryPath; }
    QString GetPrependNameInfo() const { return QStringLiteral("INFO_"); }
    QString GetModifiedLutSuffix() const { return QStringLiteral("_Modified"); }
    int GetLutCount() const { return lutCount; }

    void RemoveLut(int slot);
    void RemoveAll();
    void DisconnectLutStorage();

    // Free bytes of the volume holding a path; tests give their own.
    static void SetFreeSpaceFunction(std::function<qint64(QString const &)> const &function);

public slots:
    void StartupInit();
    void SLOT_NewImportRequest(CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant typeOfRequest);
    void SLOT_RemoveLut(CLASS_VARS *const varDesc, T_VAR_EVT_SRC, SDWord linearIndex, QVariant isARequest);
    void SLOT_RemoveAll(CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant isARequest);
    void SLOT_NewExportRequest(CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant typeOfRequest);
    void SLOT_ChangeLutLabelRequest(CLASS_VARS *, T_VAR_EVT_SRC, SDWord linearIndex, QVariant newLutLabel);

protected:
    // Linear index of a slot on the library index, -1 (traced) outside it.
    int LineariseSlot(int slot, char const *sourcePath) const;
    bool SlotInDim(int slot) const;
    // Counts the valid slots again.
    void CountLuts();
    // Deletes a file; a failure is traced ("Failed to remove " + path) under the given function.
    bool RemoveFile(QString const &path, char const *function, int line) const;
    // True when the side file opens as INI settings and holds every key of
    // Keys ("Slot" tested inside the slot dimension).
    bool CheckIniKeys(QFileInfo const &infoFile, QStringList const &keys) const;
    // Writes the side-file keys every library shares.
    static void SaveCommonIniKeys(QSettings &info, QString const &name, int slot, QString const &label,
                                  QString const &description, bool modified);

    CLASS_VARS_STRING *importPathVar;
    CLASS_VARS_STRING *importLabelVar;
    CLASS_VARS_STRING *importDescVar;
    CLASS_VARS_SIGNED<int> *importStatusVar;
    CLASS_VARS_SIGNED<int> *importSlotNumberVar;
    CLASS_VARS_SIGNED<int> *importRequestVar;
    CLASS_VARS_SIGNED<int> *importColorSpaceVar;
    CLASS_VARS_SIGNED<int> *importOutColorSpaceVar;
    CLASS_VARS_BOOL_ARRAY *importFileTypeVar;
    CLASS_VARS_STRING *exportPathVar;
    CLASS_VARS_SIGNED<int> *exportStatusVar;
    CLASS_VARS_SIGNED<int> *exportLutNumberVar;
    CLASS_VARS_STRING *exportedNameVar;
    CLASS_VARS_SIGNED<int> *exportRequestVar;
    CLASS_VARS_BOOL *isUsedVar;
    CLASS_VARS_STRING *fileNameVar;
    CLASS_VARS_STRING *hashNameVar;
    CLASS_VARS_STRING *labelVar;
    CLASS_VARS_STRING *descVar;
    CLASS_VARS_UNSIGNED<unsigned int> *fileSizeVar;
    CLASS_VARS_BOOL *isValidVar;
    CLASS_VARS_BOOL *eraseVar;
    CLASS_VARS_BOOL *eraseAllVar;
    CLASS_VARS_UNSIGNED<unsigned int> *crcVar;
    CLASS_VARS_DIM const *libraryDim;
    CLASS_VARS_INDEX const *libraryIndex;
    QString libraryPath;
    int lutCount = 0;

private:
    // Import steps after the source checks; the status to publish.
    int ImportCheckedFile(int request, QString const &source);
    // The rewritten copy of a valid table; true when one is written (or due).
    enum T_REWRITE
    {
        REWRITE_NONE, // the file is applied as it is
        REWRITE_WRITTEN, // the copy at path is applied
        REWRITE_NOT_FINITE, // finite values overflowed: nothing written, the file is refused
    };
    T_REWRITE WriteRewrittenCopy(CLASS_LUT_CUBE &lut, QString const &path);
    // Deletes the side file, the library copy and any rewritten copy of a hash name.
    void RemoveLutFiles(QString const &hashName, int line);
};
} // namespace LUT

// The three libraries, null until the LUT start-up has created them.
extern LUT::CLASS_LUT_GENERIC_LIBRARY *LutLibConvMonitorObj;
extern LUT::CLASS_LUT_GENERIC_LIBRARY *LutLibCorrMonitorObj;
extern LUT::CLASS_LUT_GENERIC_LIBRARY *LutLibKeyerMonitorObj;

#endif
