/*
 * Handles answers to the editor client by table. The type of the currently open object, an
 * open/record flag and the client's current step select one row, and that row names the byte
 * layout, the callback that receives the data and the step that follows. RunOpenStep and
 * RunRecordStep differ only in the flag; both go through RunStep, which finds the row, has Run
 * unpack the message and make the call, and only then moves the client on. Where a layout checks
 * the message size and it is wrong, the callback is still called, with status kWrongSize. A
 * further message with a known layout needs only a table row; a new layout also needs a case in
 * Run.
 */
#include "esfamilies.h"

#include <cstring>

#include "esclient.h"

namespace mirel {
namespace editor {

namespace {

// Object type codes. RunStep compares them with the objType of the client's open echo, so an
// answer for a type or step with no row is left to the caller.
constexpr uint32_t kServer = 115, kWS = 121, kCOC = 112, kCtrl = 120;
constexpr uint32_t kDG = 104, kDGFolder = 103;
// The internal-abonent list's layout is open; this system's servers send
// 244 bytes a record.
constexpr uint32_t kInternalAbonent = 244;
// The record sizes taken with sizeof tie these structs to the bytes on the wire. Adding a field
// changes both the message size that the fixed layouts accept and the stride used to step through
// lists.
constexpr uint32_t kDGProperty = sizeof(_DG_PROPERTY_UTF8), kRemoteSystem = sizeof(_DG_REMOTE_SYSTEM_INFO_UTF8);
constexpr uint32_t kQsigAbonent = sizeof(_DG_QSIG_IN_ABONENT);
// The layouts of these lists are open; this system's servers send 8 and 20
// bytes a record.
constexpr uint32_t kRemoteReference = 8, kLocalAddress = 20;
// More object type codes, matched in the same way as the ones above; they are not sizes, although
// they stand between size constants.
constexpr uint32_t kDirFolder = 99, kPhoneLib = 118, kGroupFolder = 108, kGroup = 122;
// Record sizes of the directory and group lists.
constexpr uint32_t kDirectory = sizeof(_FD_PROPERTY_DIRECTORY_UTF8), kPhone = sizeof(_DIR_PHONE_ABONENT_UTF8);
constexpr uint32_t kGroupRec = sizeof(_GROUP_PROPERTY_EX_UTF8), kGroupItem = sizeof(_GROUP_ITEM_CON_UTF8);
// This comes to 72 bytes, which is why Run reads the first value after the address at offset 72, a
// second one at 76 and data behind two values at 80. If ObjectAddress changed size, those literal
// offsets would have to change with it.
constexpr uint64_t kAnswerHead = 24 + sizeof(ObjectAddress);   // header and echoed address
// Smallest whole message, head included, that the SoundMessages case accepts.
constexpr uint64_t kSoundMessagesMin = 600;
// The 72-byte head plus the two u32 values that the LegalTypes case reads at 72 and 76.
constexpr uint64_t kLegalTypesMin = 80;
// Length of the block between the echoed address and the first phone line record; the records
// therefore start at message offset 100.
constexpr uint32_t kPhoneLinesHead = 28;
// Status handed to a callback when the message length does not match the layout of its row.
constexpr uint32_t kWrongSize = 1003;

using S = Shape;
using G = Group;

}  // namespace

// clang-format off
const StepRow kStepRows[] = {
    // server
    {kServer, false, 0, S::Opened, 0, G::Server, 0, kCurrentStep, kSameStep, true, 0},
    {kServer, false, 1, S::Opened, 0, G::Server, 0, kCurrentStep, kSameStep, true, 0},
    {kServer, false, 2, S::Fixed, sizeof(_CONTROL_PROPERTY_UTF8), G::Server, 1, 3, kKeepStep, false, 0},
    {kServer, true, 0, S::Opened, 0, G::Server, 0, kCurrentStep, 12, true, 0},
    {kServer, true, 1, S::Opened, 0, G::Server, 0, kCurrentStep, 12, true, 0},
    {kServer, true, 3, S::Ack, 0, G::Server, 2, kCurrentStep, kKeepStep, false, 0},
    {kServer, true, 5, S::Ack, 0, G::Server, 2, kCurrentStep, kKeepStep, false, 0},
    {kServer, true, 6, S::CommitAtLeast, 0, G::Server, 2, kCurrentStep, kKeepStep, false, 0},
    // COC (the property answer with its texts is taken by the frame)
    {kCOC, false, 0, S::Opened, 0, G::COC, 0, kCurrentStep, 1, true, 0},
    {kCOC, false, 1, S::Opened, 0, G::COC, 0, kCurrentStep, 1, true, 0},
    {kCOC, false, 4, S::LegalTypes, 0, G::COC, 2, kCurrentStep, 12, false, 0},
    {kCOC, true, 0, S::Opened, 0, G::COC, 0, kCurrentStep, 12, true, 0},
    {kCOC, true, 1, S::Opened, 0, G::COC, 0, kCurrentStep, 12, true, 0},
    {kCOC, true, 3, S::Ack, 0, G::COC, 3, kCurrentStep, kKeepStep, false, 0},
    {kCOC, true, 7, S::Commit, 0, G::COC, 3, kCurrentStep, kKeepStep, false, 0},
    // workstation: opening, the connection lists, the arrangements
    {kWS, false, 0, S::Opened, 0, G::WS, 0, kCurrentStep, 12, true, 0},
    {kWS, false, 1, S::Opened, 0, G::WS, 0, kCurrentStep, 12, true, 0},
    {kWS, false, 2, S::Accept, 0, G::WS, 2, kCurrentStep, 3, true, 0},
    {kWS, false, 3, S::Accept, 0, G::WS, 3, kCurrentStep, 4, true, 0},
    {kWS, false, 4, S::Accept, 0, G::WS, 7, kCurrentStep, 5, true, 0},
    {kWS, false, 5, S::Array, sizeof(_PHONECONTROLLER_CON_UTF8), G::WS, 6, kCurrentStep, 6, true, 0},
    {kWS, false, 6, S::Accept, 0, G::WS, 5, kCurrentStep, 7, true, 0},
    {kWS, false, 7, S::Array, sizeof(_RADIOABONENT_CON_UTF8), G::RadioWS, 2, kCurrentStep, 8, true, 0},
    {kWS, false, 8, S::Accept, 0, G::WS, 8, kCurrentStep, 8, true, 0},
    {kWS, false, 12, S::Array, sizeof(_WS_STATE_ARRANGE_UTF8), G::WS, 1, 12, 2, true, 0},
    {kWS, false, 19, S::Array, sizeof(_WS_STATE_ARRANGE_UTF8), G::RadioWS, 0, 12, 2, true, 0},
    {kWS, false, 20, S::Array, sizeof(_WS_STATE_ARRANGE_UTF8), G::RadioWS, 1, 12, 2, true, 0},
    {kWS, false, 21, S::PhoneLines, sizeof(_WS_STATE_ARRANGE_PHONE_CON_UTF8), G::PhoneLinesWS, 0, kCurrentStep, 2, true, 0},
    {kWS, false, 22, S::Fixed, sizeof(_WS_PROPERTY_PHONE_LINES), G::PhoneLinesWS, 1, kCurrentStep, 2, true, 0},
    // workstation: the fixed parts
    {kWS, false, 10, S::FixedPair, sizeof(_WS_SOUNDVOLUMESSTATE) + sizeof(_WS_SOUNDMESSAGESSTATE_UTF8), G::WS, 10, 11, kKeepStep, false, sizeof(_WS_SOUNDVOLUMESSTATE)},
    {kWS, false, 11, S::Fixed, sizeof(_WS_DEFEX_UTF8), G::WS, 9, kCurrentStep, kKeepStep, false, 0},
    {kWS, false, 14, S::Fixed, sizeof(CS_CONPAGEPANESTATE_UTF8), G::PanesWS, 0, kCurrentStep, kKeepStep, false, 0},
    {kWS, false, 15, S::Fixed, sizeof(CONBUTTONPANESTATE), G::PanesWS, 1, kCurrentStep, kKeepStep, false, 0},
    {kWS, false, 16, S::Fixed, sizeof(CS_PHONEPAGEPANESTATE_UTF8), G::PanesWS, 2, kCurrentStep, kKeepStep, false, 0},
    {kWS, false, 17, S::Fixed, sizeof(RADIOLISTENPANESTATE), G::RadioWS, 3, kCurrentStep, kKeepStep, false, 0},
    {kWS, false, 18, S::Fixed, sizeof(RADIOTXPANESTATE), G::RadioWS, 4, kCurrentStep, kKeepStep, false, 0},
    {kWS, false, 29, S::Fixed, sizeof(_WS_NDEFEX_UTF8), G::NewDefExWS, 0, kCurrentStep, kKeepStep, false, 0},
    {kWS, false, 26, S::SubList, sizeof(_WS_SUBWS_ITEM_UTF8), G::ListSubWS, 0, kCurrentStep, kKeepStep, false, 0},
    {kWS, false, 27, S::SoundMessages, 0, G::SoundMessagesWS, 0, kCurrentStep, kKeepStep, false, 0},
    {kWS, false, 28, S::SoundMessages, 0, G::SoundMessagesWS, 0, kCurrentStep, kKeepStep, false, 0},
    // workstation: acknowledgements
    {kWS, true, 0, S::Opened, 0, G::WS, 0, kCurrentStep, 12, true, 0},
    {kWS, true, 1, S::Opened, 0, G::WS, 0, kCurrentStep, 12, true, 0},
    {kWS, true, 2, S::Accept, 0, G::WS, 11, kCurrentStep, kKeepStep, true, 0},
    {kWS, true, 3, S::Accept, 0, G::WS, 11, kCurrentStep, kKeepStep, true, 0},
    {kWS, true, 4, S::Accept, 0, G::WS, 11, kCurrentStep, kKeepStep, true, 0},
    {kWS, true, 6, S::Accept, 0, G::WS, 11, kCurrentStep, kKeepStep, true, 0},
    {kWS, true, 7, S::Accept, 0, G::WS, 11, kCurrentStep, kKeepStep, true, 0},
    {kWS, true, 5, S::Ack, 0, G::WS, 11, kCurrentStep, kKeepStep, false, 0},
    {kWS, true, 10, S::Ack, 0, G::WS, 11, kCurrentStep, kKeepStep, false, 0},
    {kWS, true, 11, S::Ack, 0, G::WS, 11, kCurrentStep, kKeepStep, false, 0},
    {kWS, true, 12, S::Ack, 0, G::WS, 11, kCurrentStep, kKeepStep, true, 0},
    {kWS, true, 14, S::Ack, 0, G::WS, 11, kCurrentStep, kKeepStep, false, 0},
    {kWS, true, 15, S::Ack, 0, G::WS, 11, kCurrentStep, kKeepStep, false, 0},
    {kWS, true, 16, S::Ack, 0, G::WS, 11, kCurrentStep, kKeepStep, false, 0},
    {kWS, true, 17, S::Ack, 0, G::WS, 11, kCurrentStep, kKeepStep, false, 0},
    {kWS, true, 18, S::Ack, 0, G::WS, 11, kCurrentStep, kKeepStep, false, 0},
    {kWS, true, 19, S::Ack, 0, G::WS, 11, kCurrentStep, kKeepStep, false, 0},
    {kWS, true, 20, S::Ack, 0, G::WS, 11, kCurrentStep, kKeepStep, false, 0},
    {kWS, true, 21, S::Ack, 0, G::WS, 11, kCurrentStep, kKeepStep, false, 0},
    {kWS, true, 22, S::Ack, 0, G::WS, 11, kCurrentStep, kKeepStep, false, 0},
    {kWS, true, 27, S::Ack, 0, G::WS, 11, kCurrentStep, kKeepStep, false, 0},
    {kWS, true, 28, S::Ack, 0, G::WS, 11, kCurrentStep, kKeepStep, false, 0},
    {kWS, true, 29, S::Ack, 0, G::WS, 11, kCurrentStep, kKeepStep, false, 0},
    {kWS, true, 25, S::Commit, 0, G::WS, 11, kCurrentStep, kKeepStep, false, 0},
    // controller
    {kCtrl, false, 0, S::Opened, 0, G::Ctrl, 0, kCurrentStep, kSameStep, true, 0},
    {kCtrl, false, 1, S::Opened, 0, G::Ctrl, 0, kCurrentStep, kSameStep, true, 0},
    {kCtrl, false, 2, S::Fixed, sizeof(_CTRL_PROPERTY_UTF8), G::Ctrl, 1, kCurrentStep, kKeepStep, false, 0},
    {kCtrl, false, 4, S::Fixed, sizeof(_CTRL_TUNE_UTF8), G::Ctrl, 2, kCurrentStep, kKeepStep, false, 0},
    {kCtrl, false, 6, S::ValueData, 0, G::Ctrl, 3, kCurrentStep, kKeepStep, false, 0},
    {kCtrl, false, 9, S::From76, sizeof(_CTRL_ARRAY_RADIO_GROUP_ITEM_UTF8), G::CtrlRadioGroup, 0, kCurrentStep, kKeepStep, false, 0},
    {kCtrl, false, 13, S::Fixed, sizeof(_CTRL_MFC_R2_UTF8), G::Ctrl, 5, kCurrentStep, kKeepStep, false, 0},
    {kCtrl, false, 15, S::ValueData, 0, G::Ctrl, 6, kCurrentStep, kKeepStep, false, 0},
    {kCtrl, false, 17, S::CountAt72, kInternalAbonent, G::Ctrl, 7, kCurrentStep, kKeepStep, false, 0},
    {kCtrl, false, 18, S::Assigned, 0, G::Ctrl, 8, kCurrentStep, kKeepStep, false, 0},
    {kCtrl, false, 23, S::Fixed, sizeof(_CTRL_ENDPOINT), G::CtrlEndPoint, 0, kCurrentStep, kKeepStep, false, 0},
    {kCtrl, false, 25, S::Fixed, sizeof(_CTRL_PROPERTYESEX_RADIO), G::CtrlRadioPropertyesEx, 0, kCurrentStep, kKeepStep, false, 0},
    {kCtrl, true, 0, S::Opened, 0, G::Ctrl, 0, kCurrentStep, 12, true, 0},
    {kCtrl, true, 1, S::Opened, 0, G::Ctrl, 0, kCurrentStep, 12, true, 0},
    {kCtrl, true, 3, S::Fixed, sizeof(_CTRL_PROPERTY_UTF8), G::Ctrl, 1, kCurrentStep, kKeepStep, false, 0},
    {kCtrl, true, 5, S::Fixed, sizeof(_CTRL_TUNE_UTF8), G::Ctrl, 2, kCurrentStep, kKeepStep, false, 0},
    {kCtrl, true, 10, S::RadioChange, 0, G::Ctrl, 4, kCurrentStep, kKeepStep, false, 0},
    {kCtrl, true, 11, S::RadioChange, 0, G::Ctrl, 4, kCurrentStep, kKeepStep, false, 0},
    {kCtrl, true, 12, S::RadioChange, 0, G::Ctrl, 4, kCurrentStep, kKeepStep, false, 0},
    {kCtrl, true, 14, S::Fixed, sizeof(_CTRL_MFC_R2_UTF8), G::Ctrl, 5, kCurrentStep, kKeepStep, false, 0},
    {kCtrl, true, 16, S::ValueData, 0, G::Ctrl, 6, kCurrentStep, kKeepStep, false, 0},
    {kCtrl, true, 19, S::Assigned, 0, G::Ctrl, 8, kCurrentStep, kKeepStep, false, 0},
    {kCtrl, true, 21, S::Accept, 0, G::Ctrl, 9, kCurrentStep, kKeepStep, true, 0},
    {kCtrl, true, 22, S::Commit, 0, G::Ctrl, 9, kCurrentStep, kKeepStep, false, 0},
    {kCtrl, true, 24, S::Fixed, sizeof(_CTRL_ENDPOINT), G::CtrlEndPoint, 0, kCurrentStep, kKeepStep, false, 0},
    {kCtrl, true, 26, S::Fixed, sizeof(_CTRL_PROPERTYESEX_RADIO), G::CtrlRadioPropertyesEx, 0, kCurrentStep, kKeepStep, false, 0},
    // directory folder, phone library, group folder, group
    {kDirFolder, false, 0, S::Opened, 0, G::FDirectory, 0, kCurrentStep, kSameStep, true, 0},
    {kDirFolder, false, 1, S::Opened, 0, G::FDirectory, 0, kCurrentStep, kSameStep, true, 0},
    {kDirFolder, false, 2, S::TwoLists, kDirectory, G::FDirectory, 1, kCurrentStep, kKeepStep, false, kPhone},
    {kPhoneLib, false, 0, S::Opened, 0, G::PhoneLib, 0, kCurrentStep, kSameStep, true, 0},
    {kPhoneLib, false, 1, S::Opened, 0, G::PhoneLib, 0, kCurrentStep, kSameStep, true, 0},
    {kPhoneLib, false, 4, S::FirstAndList, kDirectory, G::PhoneLib, 1, kCurrentStep, kKeepStep, false, kPhone},
    {kPhoneLib, false, 5, S::Stations, 0, G::PhoneLib, 2, kCurrentStep, kKeepStep, false, 0},
    {kPhoneLib, true, 2, S::Ack, 0, G::PhoneLib, 3, kCurrentStep, kKeepStep, false, 0},
    {kPhoneLib, true, 3, S::Ack, 0, G::PhoneLib, 3, kCurrentStep, kKeepStep, false, 0},
    {kPhoneLib, true, 4, S::Ack, 0, G::PhoneLib, 3, kCurrentStep, kKeepStep, false, 0},
    {kPhoneLib, true, 5, S::Ack, 0, G::PhoneLib, 3, 4, kKeepStep, false, 0},
    {kPhoneLib, true, 6, S::ChangedList, kDirectory, G::PhoneLib, 1, kCurrentStep, kKeepStep, false, kPhone},
    {kPhoneLib, true, 7, S::ChangedList, kDirectory, G::PhoneLib, 1, kCurrentStep, kKeepStep, false, kPhone},
    {kPhoneLib, true, 8, S::ChangedList, kDirectory, G::PhoneLib, 1, kCurrentStep, kKeepStep, false, kPhone},
    {kPhoneLib, true, 9, S::ChangedList, kDirectory, G::PhoneLib, 1, kCurrentStep, kKeepStep, false, kPhone},
    {kPhoneLib, true, 12, S::Commit, 0, G::PhoneLib, 3, kCurrentStep, kKeepStep, false, 0},
    {kGroupFolder, false, 0, S::Opened, 0, G::FGroup, 0, kCurrentStep, kSameStep, true, 0},
    {kGroupFolder, false, 1, S::Opened, 0, G::FGroup, 0, kCurrentStep, kSameStep, true, 0},
    {kGroupFolder, false, 2, S::TwoLists, kGroupRec, G::FGroup, 1, kCurrentStep, kKeepStep, false, kGroupItem},
    {kGroupFolder, true, 2, S::Ack, 0, G::FGroup, 2, kCurrentStep, kKeepStep, false, 0},
    {kGroupFolder, true, 6, S::Commit, 0, G::FGroup, 2, kCurrentStep, kKeepStep, false, 0},
    {kGroup, false, 0, S::Opened, 0, G::GroupAbonent, 0, kCurrentStep, kSameStep, true, 0},
    {kGroup, false, 1, S::Opened, 0, G::GroupAbonent, 0, kCurrentStep, kSameStep, true, 0},
    {kGroup, false, 2, S::Members, kGroupRec, G::GroupAbonent, 1, kCurrentStep, kKeepStep, false, kGroupItem},
    {kGroup, false, 3, S::Members, kGroupRec, G::GroupAbonent, 1, kCurrentStep, kKeepStep, false, kGroupItem},
    {kGroup, false, 4, S::Accept, 0, G::GroupAbonent, 2, kCurrentStep, kKeepStep, true, 0},
    {kGroup, false, 5, S::Accept, 0, G::GroupAbonent, 3, kCurrentStep, kKeepStep, true, 0},
    {kGroup, false, 6, S::Accept, 0, G::GroupAbonent, 4, kCurrentStep, kKeepStep, true, 0},
    {kGroup, true, 2, S::Ack, 0, G::GroupAbonent, 5, kCurrentStep, kKeepStep, false, 0},
    {kGroup, true, 3, S::Ack, 0, G::GroupAbonent, 5, kCurrentStep, kKeepStep, false, 0},
    {kGroup, true, 9, S::Commit, 0, G::GroupAbonent, 5, kCurrentStep, kKeepStep, false, 0},
    // digital gateway: the parts of its protocols, acknowledged by the group of the step's protocol
    {kDG, false, 0, S::OpenedDG, 0, G::DG, 0, kCurrentStep, kSameStep, true, 0},
    {kDG, false, 1, S::OpenedDG, 0, G::DG, 0, kCurrentStep, kSameStep, true, 0},
    {kDG, false, 2, S::Fixed, kDGProperty, G::TCPDG, 0, kCurrentStep, kKeepStep, false, 0},
    {kDG, false, 3, S::RemoteSystems, kRemoteSystem, G::TCPDG, 1, kCurrentStep, kKeepStep, false, kRemoteReference},
    {kDG, false, 7, S::CountAt72, kLocalAddress, G::TCPDG, 2, kCurrentStep, kKeepStep, false, 76},
    {kDG, false, 8, S::Fixed, kDGProperty, G::QSIGDG, 0, kCurrentStep, kKeepStep, false, 0},
    {kDG, false, 9, S::CountAt72, kQsigAbonent, G::QSIGDG, 2, kCurrentStep, kKeepStep, false, 76},
    {kDG, false, 10, S::Bytes, 0, G::QSIGDG, 1, kCurrentStep, kKeepStep, false, 0},
    {kDG, false, 11, S::QsigFull, kDGProperty, G::QSIGDG, 3, kCurrentStep, kKeepStep, false, kQsigAbonent},
    {kDG, false, 15, S::Fixed, kDGProperty, G::SIPDG, 0, kCurrentStep, kKeepStep, false, 0},
    {kDG, false, 16, S::Fixed, kDGProperty, G::IAX2DG, 0, kCurrentStep, kKeepStep, false, 0},
    {kDG, false, 17, S::DGConfig, kDGProperty, G::DG, 1, kCurrentStep, kKeepStep, false, 0},
    {kDG, false, 19, S::DGConfig, kDGProperty, G::DG, 2, kCurrentStep, kKeepStep, false, 0},
    {kDG, true, 2, S::Ack, 0, G::TCPDG, 3, kCurrentStep, kKeepStep, false, 0},
    {kDG, true, 8, S::Ack, 0, G::QSIGDG, 4, kCurrentStep, kKeepStep, false, 0},
    {kDG, true, 10, S::Ack, 0, G::QSIGDG, 4, kCurrentStep, kKeepStep, false, 0},
    {kDG, true, 15, S::Ack, 0, G::SIPDG, 1, kCurrentStep, kKeepStep, false, 0},
    {kDG, true, 16, S::Ack, 0, G::IAX2DG, 1, kCurrentStep, kKeepStep, false, 0},
    {kDG, true, 14, S::Commit, 0, G::DG, 3, kCurrentStep, kKeepStep, false, 0},
    {kDG, true, 18, S::Ack, 0, G::DG, 3, kCurrentStep, kKeepStep, false, 0},
    {kDG, true, 20, S::Ack, 0, G::DG, 3, kCurrentStep, kKeepStep, false, 0},
    // the gateway folder: its remote systems from offset 80
    {kDGFolder, false, 0, S::Opened, 0, G::FDG, 0, kCurrentStep, kSameStep, true, 0},
    {kDGFolder, false, 1, S::Opened, 0, G::FDG, 0, kCurrentStep, kSameStep, true, 0},
    {kDGFolder, false, 2, S::CountAt72, kRemoteSystem, G::FDG, 1, kCurrentStep, kKeepStep, false, 80},
};
// clang-format on
const size_t kStepRowCount = sizeof kStepRows / sizeof kStepRows[0];

// Finds the row for one answer, or null when the table has none. The flag is part of the key
// because the same step number means different things in the two phases: for kPhoneLib, step 4 is
// a FirstAndList answer with the flag false and a plain Ack with it true. A row lists, in order,
// type, flag, step, shape, record size, callback group, function index, step to report, next step,
// whether the callback may be missing, and a second size or offset whose meaning depends on the
// shape.
const StepRow* FindStepRow(uint32_t objType, bool record, uint32_t step)
{
    // The first match wins, so a second row with the same type, flag and step would never be
    // reached.
    for (const StepRow& r : kStepRows)
        if (r.objType == objType && r.record == record && r.step == step)
            return &r;
    return nullptr;
}

namespace {

using Opened = bool (*)(_CurObjectResponse*, bool, void*);
using Record = bool (*)(_CurObjectResponse*, void*, void*);
using Pair = bool (*)(_CurObjectResponse*, void*, void*, void*);
using Array = bool (*)(_CurObjectResponse*, void*, unsigned, void*);
using Ack = bool (*)(_CurObjectResponse*, void*);
using Lines = bool (*)(_CurObjectResponse*, void*, void*, unsigned, void*);
using SubListFn = bool (*)(int, void*, unsigned, void*);
using Sound = bool (*)(_CurObjectResponse*, unsigned, unsigned, void*, void*);
using Legal = bool (*)(_CurObjectResponse*, unsigned, unsigned, unsigned, unsigned char*, void*);
using ValueBytes = bool (*)(_CurObjectResponse*, unsigned, unsigned char*, void*);
using SignedBytes = bool (*)(_CurObjectResponse*, int, unsigned char*, void*);
using AssignedFn = bool (*)(_CurObjectResponse*, unsigned, unsigned*, unsigned, unsigned char*, void*);
constexpr uint64_t kValueHead = 76;   // header, address, one u32
using FiveFn = bool (*)(_CurObjectResponse*, void*, unsigned, void*, unsigned, void*);
using FourFn = bool (*)(_CurObjectResponse*, void*, void*, unsigned, void*);
using StationsFn = bool (*)(_CurObjectResponse*, unsigned, const unsigned char*, unsigned, void*);

// Two counted lists from `from`: n records of a, then m of b, all inside
// the message (64-bit sums); false when they do not fit.
bool ListsFit(uint64_t size, uint64_t from, uint64_t n, uint64_t a, uint64_t m, uint64_t b)
{
    // Testing from first keeps size - from from wrapping below zero. With size 100 and from 80
    // there are 20 bytes left: two records of 8 plus one of 4 fit exactly, two of 8 plus two of 4
    // do not. Callers also use it for a single field, such as one u32 passed as 1 and 4.
    return from <= size && n * a + m * b <= size - from;
}

// Takes an offset counted from the start of the whole message, while the reader starts after the
// 24-byte header, so message offset 72 is reader offset 48. The offset must be at least 24, or the
// unsigned subtraction wraps.
uint32_t U32(const ReplyReader& r, uint64_t messageOffset)
{
    return r.U32(messageOffset - 24);
}

// Same offset rule as U32, but gives a pointer into the answer. Run passes such pointers straight
// to the callbacks without making a copy, and uses null where there is nothing to point at.
uint8_t* At(const ReplyReader& r, uint64_t messageOffset)
{
    return r.At<uint8_t>(messageOffset - 24);
}

// Unpacks one answer as the row's shape says and calls the row's callback. True means the answer
// is dealt with and the step may advance, and that includes answers of a wrong size, which the
// callback learns from the status. False means that a required callback or its user data is
// missing, or that the shape has no case here. The callbacks return bool, but that result is
// ignored.
bool Run(CESClient& client, const ReplyReader& r, uint64_t size, const StepRow& row, const CurrentObject& cur)
{
    const CallbackGroup g = client.Callbacks(row.group);
    void* const ud = g.userData;
    // The step told to the callback can differ from the one the client is in. A workstation
    // arrangement answer at step 20 is reported as step 12, just like one at step 12 or 19, while
    // most rows report the current step unchanged.
    const uint32_t step = row.respStep == kCurrentStep ? cur.currentStep : static_cast<uint32_t>(row.respStep);
    // Bytes after the echoed address. A message shorter than the head gives 0 instead of wrapping
    // to a huge number, so shapes that use only this value see it as empty.
    const uint64_t data = size >= kAnswerHead ? size - kAnswerHead : 0;
    // Caps a 64-bit length at UINT32_MAX, because the response and the callback arguments carry
    // 32-bit lengths; a plain cast would drop the high bits.
    auto length32 = [](uint64_t n) { return n > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(n); };
    switch (row.shape) {
    case S::Opened: {
        // The open shapes are handled ahead of the common callback check below, since their
        // response is built from the stored open echo and open status and reads nothing from the
        // message.
        const auto f = g.Callable<Opened>(row.function);
        if (f) {
            _CurObjectResponse resp{cur.openEcho.configGuid, cur.objectGuid, cur.openStatus, cur.openEcho.mode, 0,
                                    cur.openEcho.objId};
            // The bool argument is true only for mode 1; the raw mode is also in the response.
            f(&resp, cur.openEcho.mode == 1, ud);
        }
        // With no callback, an optional row still counts as handled, so opening goes on for a
        // client that did not register for it.
        return f || row.optional;
    }
    // Differs from Opened in passing the echo's extra value as an additional argument, and in
    // counting as handled whether or not a callback exists.
    case S::OpenedDG: {
        using OpenedExtra = bool (*)(_CurObjectResponse*, unsigned, bool, void*);
        const auto f = g.Callable<OpenedExtra>(row.function);
        if (f) {
            _CurObjectResponse resp{cur.openEcho.configGuid, cur.objectGuid, cur.openStatus, cur.openEcho.mode, 0,
                                    cur.openEcho.objId};
            f(&resp, cur.openEcho.extra, cur.openEcho.mode == 1, ud);
        }
        return true;
    }
    // The answer is consumed without a callback and without looking at its size; the group and
    // function in such a row have no effect, only its next step does.
    case S::Accept:
        return true;
    default:
        break;
    }
    // The radio-group change is one of the controller's functions but goes
    // with the radio group's user data.
    void* const ud2 = row.shape == S::RadioChange ? client.Callbacks(G::CtrlRadioGroup).userData : ud;
    // One check here covers all the shapes below, which then call through At without testing
    // again. If the function or the user data is null, the row decides: the workstation list at
    // step 12 is optional and moves on to step 2, whereas the fixed record at step 11 is not, so
    // the answer stays unhandled.
    void* const fn = reinterpret_cast<void*>(g.functions[row.function]);
    if (!fn || !ud2)
        return row.optional;
    switch (row.shape) {
    case S::Fixed:
    case S::FixedPair: {
        // The length must match exactly, so a longer message is refused as well as a shorter one.
        // On a mismatch the callback gets a null record and length 0.
        const bool fits = size == kAnswerHead + row.size;
        _CurObjectResponse resp = client.PartResponse(fits ? 0 : kWrongSize, step, fits ? length32(data) : 0);
        uint8_t* rec = fits ? At(r, kAnswerHead) : nullptr;
        // For a pair, the row's size is the sum of both structs and split is the size of the
        // first, so the second record starts at rec + split. The null test avoids doing arithmetic
        // on a null pointer.
        if (row.shape == S::Fixed)
            g.At<Record>(row.function)(&resp, rec, ud);
        else
            g.At<Pair>(row.function)(&resp, rec, rec ? rec + row.split : nullptr, ud);
        return true;
    }
    case S::Array: {
        // The count comes from the length alone and an incomplete record at the end is dropped:
        // 2.5 records' worth of data gives 2. No data is an ordinary empty list, reported with
        // status 0 and a null pointer.
        const uint64_t n = data / row.size;
        _CurObjectResponse resp = client.PartResponse(0, step, length32(n));
        g.At<Array>(row.function)(&resp, n ? At(r, kAnswerHead) : nullptr, length32(n), ud);
        return true;
    }
    case S::PhoneLines: {
        const bool fits = data >= kPhoneLinesHead;
        // Whole records after the 28-byte block. With exactly 28 bytes of data the block is still
        // passed on, but the count is 0 and the record pointer is null.
        const uint64_t n = fits ? (data - kPhoneLinesHead) / row.size : 0;
        _CurObjectResponse resp = client.PartResponse(fits ? 0 : kWrongSize, step, length32(n));
        g.At<Lines>(row.function)(&resp, fits ? At(r, kAnswerHead) : nullptr,
                                  n ? At(r, kAnswerHead + kPhoneLinesHead) : nullptr, length32(n), ud);
        return true;
    }
    case S::SubList: {
        const uint64_t n = data / row.size;
        // This callback takes the status as a plain int in place of a response structure, so
        // neither the step nor a length reaches it.
        g.At<SubListFn>(row.function)(size >= kAnswerHead ? 0 : static_cast<int>(kWrongSize),
                                      n ? At(r, kAnswerHead) : nullptr, length32(n), ud);
        return true;
    }
    case S::SoundMessages: {
        // The two u32 values and the data at offset 80 are read only when the minimum holds. The
        // reported length counts from offset 72 and thus includes those two values: a 600-byte
        // message reports 528.
        const bool fits = size >= kSoundMessagesMin;
        _CurObjectResponse resp = client.PartResponse(fits ? 0 : kWrongSize, step, fits ? length32(data) : 0);
        g.At<Sound>(row.function)(&resp, fits ? U32(r, 72) : 0, fits ? U32(r, 76) : 0, fits ? At(r, 80) : nullptr,
                                  ud);
        return true;
    }
    case S::LegalTypes: {
        // The selector is not in the message body; it comes from the client's last address, while
        // the count is read from the body at offset 76.
        const uint32_t selector = cur.lastAddress.value;
        const bool fits = size >= kLegalTypesMin;
        const uint32_t count = fits ? U32(r, 76) : 0;
        _CurObjectResponse resp = client.PartResponse(fits ? 0 : kWrongSize, step, fits ? length32(data) : 0);
        g.At<Legal>(row.function)(&resp, fits ? U32(r, 72) : 0, selector, count,
                                  fits && count ? At(r, 80) : nullptr, ud);
        return true;
    }
    case S::ValueData: {
        // One u32 and then free bytes. The length covers only the bytes after the value, so an
        // 80-byte message reports 4; a message of exactly 76 is valid and gives the value with a
        // null pointer.
        const bool fits = size >= kValueHead;
        _CurObjectResponse resp = client.PartResponse(fits ? 0 : kWrongSize, step, fits ? length32(size - kValueHead) : 0);
        g.At<ValueBytes>(row.function)(&resp, fits ? U32(r, 72) : 0, size > kValueHead ? At(r, kValueHead) : nullptr, ud);
        return true;
    }
    case S::From76:
    case S::CountAt72: {
        // Records start at 76 unless a CountAt72 row gives another start in split, as the gateway
        // folder does with 80.
        const uint64_t from = row.shape == S::CountAt72 && row.split ? row.split : kValueHead;
        bool fits = size >= from;
        // Number of whole records that arrived. From76 uses it as the count itself; CountAt72 uses
        // it as the upper limit for the count sent by the server.
        const uint64_t present = fits ? (size - from) / row.size : 0;
        uint64_t n = present;
        if (row.shape == S::CountAt72 && fits) {
            // A count that claims more records than arrived is a wrong size.
            n = U32(r, 72);
            // Sending fewer records than there is room for is accepted and the rest is ignored. If
            // the message claims 3 and only 2 arrived, fits turns false, n drops to 0 and the
            // callback gets no partial list.
            fits = n <= present;
            n = fits ? n : 0;
        }
        _CurObjectResponse resp = client.PartResponse(fits ? 0 : kWrongSize, step, fits ? length32(size - from) : 0);
        g.At<Array>(row.function)(&resp, n ? At(r, from) : nullptr, length32(n), ud);
        return true;
    }
    // Layout: a value at 72, the first count at 76, n records from 80, then a second count and m
    // records of split bytes. Because the second count moves with n, each part has to be proved to
    // fit before the next is read.
    case S::RemoteSystems: {
        using Systems = bool (*)(_CurObjectResponse*, unsigned, void*, unsigned, void*, unsigned, void*);
        // The 80 bytes in front of the first list plus the second count, which is there even when
        // the first list is empty.
        constexpr uint64_t kMin = 84;
        bool fits = size >= kMin;
        const uint64_t n = fits ? U32(r, 76) : 0;
        // Calculated from a count not yet checked, which is harmless because nothing is read at
        // this place until the next line has confirmed that the first list and the 4-byte count
        // lie inside the message.
        const uint64_t mAt = 80 + n * row.size;
        fits = fits && ListsFit(size, 80, n, row.size, 1, 4);
        const uint64_t m = fits ? U32(r, mAt) : 0;
        // A failure here also withdraws the first list, although that one did fit: the callback
        // gets either both lists or null pointers and zero counts.
        fits = fits && ListsFit(size, mAt + 4, m, row.split, 0, 0);
        _CurObjectResponse resp = client.PartResponse(fits ? 0 : kWrongSize, step, fits ? length32(data) : 0);
        g.At<Systems>(row.function)(&resp, fits ? U32(r, 72) : 0, fits && n ? At(r, 80) : nullptr,
                                    fits ? length32(n) : 0, fits && m ? At(r, mAt + 4) : nullptr,
                                    fits ? length32(m) : 0, ud);
        return true;
    }
    case S::Bytes: {
        using BytesFn = bool (*)(_CurObjectResponse*, unsigned char*, unsigned, void*);
        // Raw bytes with no minimum length, so an empty or short message is reported as success
        // with length 0 and a null pointer.
        _CurObjectResponse resp = client.PartResponse(0, step, length32(data));
        g.At<BytesFn>(row.function)(&resp, data ? At(r, kAnswerHead) : nullptr, length32(data), ud);
        return true;
    }
    case S::QsigFull: {
        using Full = bool (*)(_CurObjectResponse*, void*, void*, unsigned, unsigned char*, unsigned, void*);
        // Layout: one record of row.size, a count, n records of split bytes, another count, then m
        // plain bytes. The two offsets follow from that, and the minimum of nAt + 8 leaves room
        // for both counts when both lists are empty.
        const uint64_t nAt = kAnswerHead + row.size;
        bool fits = size >= nAt + 8;
        const uint64_t n = fits ? U32(r, nAt) : 0;
        fits = fits && ListsFit(size, nAt + 4, n, row.split, 1, 4);
        const uint64_t mAt = nAt + 4 + n * row.split;
        const uint64_t m = fits ? U32(r, mAt) : 0;
        fits = fits && ListsFit(size, mAt + 4, m, 1, 0, 0);
        _CurObjectResponse resp = client.PartResponse(fits ? 0 : kWrongSize, step, fits ? length32(data) : 0);
        g.At<Full>(row.function)(&resp, fits ? At(r, kAnswerHead) : nullptr, fits && n ? At(r, nAt + 4) : nullptr,
                                 fits ? length32(n) : 0, fits && m ? At(r, mAt + 4) : nullptr,
                                 fits ? length32(m) : 0, ud);
        return true;
    }
    case S::DGConfig: {
        using Config = bool (*)(_CurObjectResponse*, void*, unsigned char*, unsigned, unsigned long, void*);
        // One record of row.size, then a count and that many bytes. The count must fit in what
        // arrived; bytes beyond it are ignored. The callback's unsigned long argument is set to 0.
        const uint64_t nAt = kAnswerHead + row.size;
        bool fits = size >= nAt + 4;
        const uint64_t n = fits ? U32(r, nAt) : 0;
        fits = fits && ListsFit(size, nAt + 4, n, 1, 0, 0);
        _CurObjectResponse resp = client.PartResponse(fits ? 0 : kWrongSize, step, fits ? length32(data) : 0);
        g.At<Config>(row.function)(&resp, fits ? At(r, kAnswerHead) : nullptr, fits && n ? At(r, nAt + 4) : nullptr,
                                   fits ? length32(n) : 0, 0, ud);
        return true;
    }
    case S::RadioChange: {
        const bool fits = size >= kValueHead;
        // The value at 72 is signed here, unlike in ValueData. A negative one is passed on with a
        // null data pointer even when bytes follow it.
        int32_t value = 0;
        if (fits)
            std::memcpy(&value, At(r, 72), sizeof value);
        _CurObjectResponse resp = client.PartResponse(fits ? 0 : kWrongSize, step, fits ? length32(data) : 0);
        // The function belongs to the controller's group, but the user data must be ud2, which Run
        // checked for null in place of the controller's own.
        g.At<SignedBytes>(row.function)(&resp, value, fits && value >= 0 && size > kValueHead ? At(r, kValueHead) : nullptr,
                                        ud2);
        return true;
    }
    case S::Assigned: {
        // Both lengths come from the client's last address: the number of 4-byte ids and the
        // number of text bytes after them. With 3 ids and 10 text bytes the message needs at least
        // 72 + 12 + 10 = 94 bytes, and the texts start at 84. The 64-bit variables keep 4 * ids
        // from wrapping.
        const uint64_t ids = cur.lastAddress.value, texts = cur.lastAddress.result;
        const bool fits = size >= kAnswerHead && kAnswerHead + 4 * ids + texts <= size;
        _CurObjectResponse resp = client.PartResponse(fits ? 0 : kWrongSize, step, fits ? length32(data) : 0);
        // Both pointers depend on there being at least one id.
        const bool any = fits && ids > 0;
        g.At<AssignedFn>(row.function)(&resp, fits ? length32(ids) : 0,
                                       any ? reinterpret_cast<unsigned*>(At(r, kAnswerHead)) : nullptr,
                                       fits ? length32(texts) : 0, any ? At(r, kAnswerHead + 4 * ids) : nullptr, ud);
        return true;
    }
    case S::TwoLists:
    case S::FirstAndList:
    case S::Members:
    case S::ChangedList: {
        // For three of the four shapes the list counts are in the client's last address and the
        // lists start right after the head. ChangedList replaces all three values below.
        uint64_t from = kAnswerHead, n = cur.lastAddress.value, m = cur.lastAddress.result;
        // Members holds at most one leading record, so here the value only says whether it is
        // present: a value of 5 still means one record, and the second list starts directly behind
        // it.
        if (row.shape == S::Members)
            n = n != 0 ? 1 : 0;
        bool fits = size >= kAnswerHead;
        if (row.shape == S::ChangedList) {
            // The echoed phone comes first in edit mode; the mode is 0 or 1.
            from = kAnswerHead + uint64_t{kPhone} * (cur.openEcho.mode == 1 ? 1 : 0);
            // Checks that the two u32 counts, 8 bytes together, are inside the message before
            // reading them.
            fits = ListsFit(size, from, 2, 4, 0, 0);
            n = fits ? U32(r, from) : 0;
            m = fits ? U32(r, from + 4) : 0;
            // Steps over the two counts, so that from is the start of the lists for ChangedList as
            // for the others. In edit mode that is 72 + kPhone + 8, otherwise 80.
            from += 8;
        }
        // The test on fits comes first so that a failure found earlier is not overwritten by a
        // pass with zero counts.
        fits = fits && ListsFit(size, from, n, row.size, m, row.split);
        const uint32_t status = fits ? 0 : kWrongSize;
        uint8_t* first = fits && n ? At(r, from) : nullptr;
        uint8_t* second = fits && m ? At(r, from + n * row.size) : nullptr;
        _CurObjectResponse resp = client.PartResponse(status, step, fits ? length32(size - from) : 0);
        // Only TwoLists passes the first count. The other callbacks get the first pointer without
        // one, so they can tell whether the first part is present but not how many records it has.
        if (row.shape == S::TwoLists)
            g.At<FiveFn>(row.function)(&resp, first, fits ? length32(n) : 0, second, fits ? length32(m) : 0, ud);
        else
            g.At<FourFn>(row.function)(&resp, first, second, fits ? length32(m) : 0, ud);
        return true;
    }
    case S::Stations: {
        const bool fits = size >= kValueHead;
        // The count is passed on as sent, next to the byte length of what follows, because this
        // layout has no fixed record size here. A count of 0 gives a null pointer and length 0 to
        // the callback, even if bytes follow.
        const uint32_t count = fits ? U32(r, 72) : 0;
        _CurObjectResponse resp = client.PartResponse(fits ? 0 : kWrongSize, step, fits ? length32(size - kValueHead) : 0);
        g.At<StationsFn>(row.function)(&resp, count, fits && count && size > kValueHead ? At(r, kValueHead) : nullptr,
                                       fits && count ? length32(size - kValueHead) : 0, ud);
        return true;
    }
    case S::Ack:
    case S::Commit:
    case S::CommitAtLeast: {
        // A plain Ack only needs the complete head. The commit shapes also report the result kept
        // in the client's last address, so a refusal by the server reaches the callback as its
        // status.
        uint32_t status = size >= kAnswerHead ? 0 : kWrongSize;
        // Commit demands exactly the head: at 72 bytes the result is passed on, at 73 the status
        // is kWrongSize whatever the result was. CommitAtLeast tolerates extra bytes.
        if (row.shape == S::Commit)
            status = size == kAnswerHead ? cur.lastAddress.result : kWrongSize;
        else if (row.shape == S::CommitAtLeast && status == 0)
            status = cur.lastAddress.result;
        // The length given here is that of the whole message with its head, not the part after it
        // as in the record shapes.
        _CurObjectResponse resp = client.PartResponse(status, step, length32(size));
        g.At<Ack>(row.function)(&resp, ud);
        return true;
    }
    // The open and accept shapes have already returned above, so only a shape without any case
    // gets here.
    default:
        return false;
    }
}

// Common path of both entry points. When it returns false, the client's step is left as it was.
bool RunStep(CESClient& client, const ReplyReader& r, uint64_t size, bool record)
{
    // A copy taken before any callback runs, so the row, the response and the next step all follow
    // from the state the answer was received in.
    const CurrentObject cur = client.Current();
    const uint32_t type = cur.openEcho.objType;
    const StepRow* row = FindStepRow(type, record, cur.currentStep);
    if (!row || !Run(client, r, size, *row, cur))
        return false;
    // kKeepStep takes over the next step already set in the client, kSameStep stays in the current
    // one, and any other value is the step itself. Opening a workstation shows the last kind: step
    // 0 leads to 12, 12 to 2, and from there one by one up to 8.
    const uint32_t next = row->next == kKeepStep   ? cur.nextStep
                          : row->next == kSameStep ? cur.currentStep
                                                   : static_cast<uint32_t>(row->next);
    // Runs after the callback and sets both of the client's step values to the same number.
    client.SetStep(next, next);
    return true;
}

}  // namespace

// For answers that arrive while the object is being opened or read. False means the answer was not
// handled here, for instance because the table has no row for the step, and the caller has to deal
// with it.
bool RunOpenStep(CESClient& client, const ReplyReader& answer, uint64_t messageSize)
{
    return RunStep(client, answer, messageSize, false);
}

// The counterpart for the record phase, with the same meaning of the result. The caller must
// choose the right one of the two, since a step number alone does not tell the phases apart.
bool RunRecordStep(CESClient& client, const ReplyReader& answer, uint64_t messageSize)
{
    return RunStep(client, answer, messageSize, true);
}

}  // namespace editor
}  // namespace mirel
