#ifndef FORMATS_CLASSFORMATMASTERMODE_H
#define FORMATS_CLASSFORMATMASTERMODE_H

// What the master modes of the outputs (ABSTRACT the outputs' mode base) and
// of the monitoring outputs (the monitoring one) do alike, for the mode MODE
// of one side: the list refreshes on a change of a pending choice or of a
// group setting, the update request and the generation variables, the
// lists' loop and the command's application. MODE computes its lists
// (UpdateMasterFormatListValidity, UpdateMasterRateListValidity) and applies
// a command (ApplyFormat) through them.

#include "FORMATS/FORMATS_Helpers.h"
#include "FORMATS/OUTPUT/FORMATS_FormatModeCommon.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "catalogue/CATALOGUE_Enums.h"

template <typename MODE, typename ABSTRACT> class CLASS_FORMAT_MASTER_MODE : public ABSTRACT
{
public:
    CLASS_FORMAT_MASTER_MODE(T_FORMAT_MODE_SIDE const &Side, QObject *Parent) : ABSTRACT(Parent), ModeSide(Side) {}

    // A change of an output's pending master format: its rate list.
    void SLOT_UpdateMasterRateValidityRequest(CLASS_VARS *, QStringList const &, int Output, QVariant const &)
    {
        Mode().UpdateMasterRateListValidity(Output);
    }
    // A change of a pending master rate (or of what else the side's rates depend on): every format list.
    void SLOT_UpdateVirFormatValidityRequest(CLASS_VARS *, QStringList const &, int, QVariant const &)
    {
        UpdateAllMasterFormatListValidity();
    }
    void UpdateAllMasterFormatListValidity()
    {
        int const Outputs = ModeSide.Outputs->GetCount();
        for (int Output = 0; Output < Outputs; ++Output)
            Mode().UpdateMasterFormatListValidity(Output);
    }

    // Both lists of the output, then its command again when it is commanded
    // in master mode (read through the read hooks).
    void SLOT_GroupSettingChanged(CLASS_VARS *, QStringList const &, int Output, QVariant const &) override
    {
        Mode().UpdateMasterFormatListValidity(Output);
        Mode().UpdateMasterRateListValidity(Output);
        if (ModeSide.CmdMode->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, Output) == FORMAT_MODE_MASTER)
            Mode().ApplyFormat(Output);
    }
    void UpdateFormat(int Output) override
    {
        if (FormatMode_TakePendingOfMode(ModeSide, Output, FORMAT_MODE_MASTER))
            Mode().ApplyFormat(Output);
    }
    void UpdateVarModeFormatParameters(int Output) const override
    {
        FormatMode_SetGeneration(ModeSide, Output, FORMAT_MODE_MASTER);
    }

protected:
    // The validity list of the format names (Rates false) or of the rates of
    // the output: Valid(value) for each when Handled, else all false.
    template <typename VALID> void PublishMasterList(bool Rates, int Output, bool Handled, VALID const &Valid)
    {
        QBitArray List = (Rates ? ENUM_OFIELDRATE_NAME_Desc : ENUM_OFORMAT_NAME_Desc)->GetAllFalseBitArray();
        if (Handled)
            for (int Value = 0; Value < List.size(); ++Value)
                List.setBit(Value, Valid(Value));
        FormatMode_SetList(Rates ? ModeSide.MasterRateValidity : ModeSide.MasterFormatValidity, List, Output);
    }
    // Applies the commanded pair: its record when the pair has a row that
    // passes the check, else (the command invalid) Fallback(record, plug
    // type) under the default format name.
    template <typename FALLBACK> void ApplyMasterCommand(int Output, FALLBACK const &Fallback)
    {
        int const Format = FormatMode_Get(ModeSide.CmdMasterFormat, Output);
        int const Rate = FormatMode_Get(ModeSide.CmdMasterRate, Output);
        int const PlugType = FormatMode_PlugType(ModeSide, Output, true);
        FormatMode_SetBool(ModeSide.ConfigInProgress, true, Output);
        T_FORMAT_SRC_TYPE Kind = FORMAT_SRC_NONE;
        _FORMAT_PARAMETERS const Record = FormatHlp_GetOutputFormatParameter(
            Format, Rate, FormatHlp_OutputPlugTypeUseCeaFormat(PlugType), &Kind, false);
        if (Kind != FORMAT_SRC_NONE && this->CheckFormatValidity(Record, Output, PlugType) == FORMAT_CHECK_VALID)
        {
            FormatMode_Set(ModeSide.CmdValidity, FORMAT_CMD_VALID, Output);
            this->UpdateVarFormatParameters(Record, Format, Output);
        }
        else
        {
            FormatMode_Set(ModeSide.CmdValidity, FORMAT_CMD_INVALID, Output);
            this->UpdateVarFormatParameters(Fallback(Record, PlugType), FORMAT_NAME_DEFAULT, Output);
        }
        FormatMode_SetBool(ModeSide.ConfigInProgress, false, Output);
    }

    T_FORMAT_MODE_SIDE const &ModeSide;

private:
    MODE &Mode() { return static_cast<MODE &>(*this); }
};

#endif
