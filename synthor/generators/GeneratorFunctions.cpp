/*
 * Holds every pattern generator name in one constant table and enters those names into a function
 * table. Each row gives the name, its op code, the factory that makes the generator and what it
 * reads from this machine's files. Several names share an op code and a factory, so aliases such
 * as `seq` and `sequence` or `case` and `switch` build the same generator. GeneratorNames exposes
 * the rows in table order, and RegisterGeneratorFunctions adds each row whose factory is not null.
 */
#include "synthor/generators/GeneratorFunctions.h"

#include "synthor/engine/MaskOpCode.h"
#include "synthor/generators/arrays/ArrayGenerators.h"
#include "synthor/generators/files/BlobData.h"
#include "synthor/generators/recognition/ByExampleData.h"
#include "synthor/generators/databases/ByQuery.h"
#include "synthor/generators/choices/ChoiceGenerators.h"
#include "synthor/generators/counters/CounterFactories.h"
#include "synthor/generators/files/FileData.h"
#include "synthor/generators/files/FileGroupData.h"
#include "synthor/generators/databases/FromTable.h"
#include "synthor/generators/databases/GroupByQuery.h"
#include "synthor/generators/databases/GroupFromTable.h"
#include "synthor/generators/documents/JsonData.h"
#include "synthor/generators/json/JsonGenerators.h"
#include "synthor/generators/library/LibData.h"
#include "synthor/generators/library/LibGroupData.h"
#include "synthor/generators/databases/MsAccessData.h"
#include "synthor/generators/databases/MsExcelData.h"
#include "synthor/generators/databases/MsExcelGroup.h"
#include "synthor/generators/plugins/PluginData.h"
#include "synthor/generators/recognition/RegexpData.h"
#include "synthor/generators/files/ScriptData.h"
#include "synthor/generators/files/ScriptGroupData.h"
#include "synthor/generators/documents/XmlData.h"
#include "synthor/generators/files/WebFileData.h"
#include "synthor/generators/files/WebFileGroupData.h"

namespace {

// Read descriptions that several rows share; rows that need other fields spell theirs out inline.
constexpr FileInput kFileArg0{FileInput::kFile, 0};
constexpr FileInput kLibrary{FileInput::kValueLibrary, 0};

// Op codes are part of the library's interface; `tablegroup` and `tablegroupc` are one class that
// shares the engine's connection or makes its own.
constexpr GeneratorName kGenerators[] = {
    {L"inc", MASK_INC, MakeIncData},
    {L"incfloat", MASK_INCFLOAT, MakeIncFloatData},
    {L"incdate", MASK_INCDATE, MakeIncDateData},
    {L"inctime", MASK_INCTIME, MakeIncTimeData},
    {L"incchar", MASK_INCCHAR, MakeIncCharData},
    {L"sequence", MASK_SEQUENCE, MakeSeqData},
    {L"seq", MASK_SEQUENCE, MakeSeqData},
    {L"file", MASK_FILE, &FileData::Make, kFileArg0},
    {L"filegroup", MASK_FILEGROUP, &FileGroupData::Make, {FileInput::kFile, 2}},
    {L"webfile", MASK_WEBFILE, &WebFileData::Make},
    {L"webfilegroup", MASK_WEBFILEGROUP, &WebFileGroupData::Make},
    {L"blob", MASK_BLOB, &BLOBData::Make, {FileInput::kFolder, 0}},
    {L"xml", MASK_XML, &XmlData::Make, {FileInput::kFile, 0, XmlData::kMinWebLength}},
    {L"json", MASK_JSON, &JsonData::Make, {FileInput::kFile, 0, JsonData::kMinWebLength}},
    {L"lib", MASK_LIB, &LibData::Make, kLibrary},
    {L"library", MASK_LIB, &LibData::Make, kLibrary},
    {L"libgroup", MASK_LIBGROUP, &LibGroupData::Make, kLibrary},
    {L"dll", MASK_DLL, &PluginData::Make},
    {L"script", MASK_SCRIPT, &ScriptData::Make, {FileInput::kFile, 1}},
    {L"scriptgroup", MASK_SCRIPTGROUP, &ScriptGroupData::Make, {FileInput::kFile, 3}},
    {L"msaccess", MASK_MSACCESS, &MsAccessData::Make, kFileArg0},
    {L"msexcel", MASK_MSEXCEL, &MsExcelData::Make, kFileArg0},
    {L"msexcelgroup", MASK_MSEXCELGROUP, &MsExcelGroup::Make, {FileInput::kFile, 1}},
    {L"query", MASK_QUERY, &ByQuery::Make},
    {L"querygroup", MASK_QUERYGROUP, &GroupByQuery::Make},
    {L"table", MASK_TABLE, &FromTable::Make},
    {L"tablegroup", MASK_TABLEGROUP, &GroupFromTable::Make},
    {L"tablegroupc", MASK_TABLEGROUPC, &GroupFromTable::Make},
    {L"if", MASK_IF, MakeIf2Data},
    {L"ifr", MASK_IFR, MakeIfData},
    {L"case", MASK_CASE, MakeCaseData},
    {L"switch", MASK_CASE, MakeCaseData},
    {L"list", MASK_LIST, MakeListData},
    {L"listpattern", MASK_LISTPATTERN, MakeListPatternData},
    {L"unique", MASK_UNIQUE, MakeUniqueData},
    {L"uniq", MASK_UNIQUE, MakeUniqueData},
    {L"const", MASK_CONST, MakeConstData},
    {L"regexp", MASK_REGEXP, MakeRegexpData},
    {L"byexample", MASK_BYEXAMPLE, MakeByExampleData},
    {L"rintn", MASK_RINTN, MakeArrayIntData},
    {L"rstringn", MASK_RSTRINGN, MakeArrayStringData},
    {L"listn", MASK_LISTN, MakeArrayListData},
    {L"repeat", MASK_REPEAT, MakeArrayRepeatData},
    {L"makejsonarray", MASK_MAKEJSONARRAY, MakeMakeJSArrayData},
    {L"makejsonobject", MASK_MAKEJSONOBJECT, MakeMakeJSObjectData},
    {L"makejsonitem", MASK_MAKEJSONITEM, MakeMakeJSItemData},
    {L"makejson", MASK_MAKEJSON, MakeMakeJSData},
};

}  // namespace

// The span views the static array itself, so it stays valid for the whole run and has one element
// per row, aliases included.
std::span<const GeneratorName> GeneratorNames() { return kGenerators; }

void RegisterGeneratorFunctions(FunctionTable& table) {
  for (const GeneratorName& g : kGenerators) {
    // AddGenerator stores names lower-cased and returns false for a name already present. The
    // result is ignored, so a row repeating an earlier name keeps the earlier entry, and a row
    // with a null factory never reaches the table.
    if (g.factory) table.AddGenerator(g.name, g.opCode, g.factory, g.reads);
  }
}
