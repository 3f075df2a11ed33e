#ifndef VARSMANAGER_TYPETRANSLATE_H
#define VARSMANAGER_TYPETRANSLATE_H

// Conversions between the sub-ranges of the combined source enumerations and
// the plain numberings of inputs, outputs, screens, stills and slots. The
// ranges are read from the catalogue's dimensions and enumerations.

int TranslateEnumMtvwSourceIntoInputEnum(int Value);
int TranslateInputEnumIntoMtvwSourceEnum(int Value);
int TranslateEnumOutputSelectIntoEnumOutput(int Value);
int TranslateEnumMtvwSourceIntoScreenEnum(int Value);
int TranslateEnumScreenAuxIntoAuxSourceEnum(int Value);
int TranslateEnumScreenIntoPreviewSourceEnum(int Value);
int TranslateEnumScreenIntoProgramSourceEnum(int Value);
int TranslateEnumStillIntoStillSourceEnum(int Value);
int TranslateEnumOutputFormatFramelockRefIntoOutputEnum(int Value);
int TranslateOutputEnumIntoEnumOutputFormatFramelockRef(int Value);
int TranslateEnumStreamToEnumInput(int Value);
int TranslateEnumStreamToEnumOutput(int Value);
int TranslateEnumStreamToEnumMocOutput(int Value);
int TranslateEnumOutputToEnumStream(int Value);
int TranslateEnumMocOutputToEnumStream(int Value);
int TranslateEnumInputToEnumStream(int Value);
int TranslateEnumCustomFormatSlotToEnumOFormatName(int Value);
int TranslateEnumOFormatNameToEnumCustomFormatSlot(int Value);
int TranslateEnumScreenAuxSelectToEnumScreenAux(int Value);
int TranslateEnumScreenAuxIntoScreenauxSelectEnum(int Value);
int TranslateEnumInputLayerToEnumInput(int Value);
int TranslateEnumInputLayerToEnumStill(int Value);
int TranslateEnumInputLayerToEnumScreen(int Value);
int TranslateEnumInputLayerToEnumNativeSet(int Value);
int TranslateEnumFramelockRefIntoInputEnum(int Value);
int TranslateEnumStillIntoEnumInputlayer(int Value);
int TranslateEnumInputIntoEnumInputlayer(int Value);
int TranslateEnumDynamicRangeModeToEnumDynamicRangeSignalType(int Value);
int TranslateEnumIntSigColorspaceToEnumSigColorSpace(int Value);

#endif
