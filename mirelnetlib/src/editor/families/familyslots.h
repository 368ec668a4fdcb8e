// The callbacks the object families' answers reach: every slot names the
// callback group whose setter stores the function, the function's place in
// that group (the setter's argument order, from 0), and the group whose user
// data the call hands back (the same group except where a function borrows
// another group's user data). The group names are the editor client's own,
// so a slot maps onto the client's callback table by name.
#pragma once

#include <cstdint>

namespace mirel {
namespace families {

// X(group)
#define MIREL_FAMILY_GROUPS(X)                                                                     \
    X(WS) X(PanesWS) X(RadioWS) X(PhoneLinesWS) X(ListSubWS) X(SoundMessagesWS) X(NewDefExWS)      \
    X(COC) X(Server) X(Ctrl) X(CtrlRadioGroup) X(CtrlEndPoint) X(CtrlRadioPropertyesEx)            \
    X(DG) X(TCPDG) X(QSIGDG) X(SIPDG) X(IAX2DG) X(FDG) X(FDirectory) X(PhoneLib) X(FGroup)         \
    X(GroupAbonent) X(FileCOC) X(FileCtrl) X(FileDG)

// Two X-macro lists are expanded into scoped enums and constant tables that tell where a callback
// is stored and whose user data goes with it. A Slot is the key: SlotOf uses it as an index into
// kSlotTable and returns a SlotSpec, whose group and index give the function's place and whose
// userData gives the group to take the user data from. A group's number in turn indexes
// kGroupNames for its text. Each enum and its table come from the same list, so a row added, moved
// or removed changes both together.
enum class FamilyGroup : uint8_t {
// Values follow the list's order from 0, so WS is 0 and COC is 7. A group inserted in the middle
// renumbers those after it, which matters to anything that keeps the raw number.
#define MIREL_X(g) g,
    // Count must stay after the expansion: there it equals the number of groups, 26 with this
    // list, and sizes kGroupNames. It also stands for "no group" in the first row of kSlotTable.
    MIREL_FAMILY_GROUPS(MIREL_X)
#undef MIREL_X
    Count
};

// X(slot, group, index, user-data group)
#define MIREL_FAMILY_SLOTS(X)                                                                      \
    X(WSOpened, WS, 0, WS)                                                                         \
    X(WSStateArrange, WS, 1, WS)                                                                   \
    X(WSPhoneControllers, WS, 6, WS)                                                               \
    X(WSDefEx, WS, 9, WS)                                                                          \
    X(WSSound, WS, 10, WS)                                                                         \
    X(WSAcknowledged, WS, 11, WS)                                                                  \
    X(WSConPage, PanesWS, 0, PanesWS)                                                              \
    X(WSConButton, PanesWS, 1, PanesWS)                                                            \
    X(WSPhonePage, PanesWS, 2, PanesWS)                                                            \
    X(WSStateArrangeRadioTX, RadioWS, 0, RadioWS)                                                  \
    X(WSStateArrangeRadioListen, RadioWS, 1, RadioWS)                                              \
    X(WSRadioCon, RadioWS, 2, RadioWS)                                                             \
    X(WSRadioListenPane, RadioWS, 3, RadioWS)                                                      \
    X(WSRadioTXPane, RadioWS, 4, RadioWS)                                                          \
    X(WSArrangePhoneLines, PhoneLinesWS, 0, PhoneLinesWS)                                          \
    X(WSStatePhoneLines, PhoneLinesWS, 1, PhoneLinesWS)                                            \
    X(WSListSub, ListSubWS, 0, ListSubWS)                                                          \
    X(WSSoundMessages, SoundMessagesWS, 0, SoundMessagesWS)                                        \
    X(WSNewDefEx, NewDefExWS, 0, NewDefExWS)                                                       \
    /* no setter fills the workstation file callback; it borrows the panes' user data */          \
    X(WSFile, PanesWS, 3, PanesWS)                                                                 \
    X(COCOpened, COC, 0, COC)                                                                      \
    X(COCProperty, COC, 1, COC)                                                                    \
    X(COCLegalTypes, COC, 2, COC)                                                                  \
    X(COCAcknowledged, COC, 3, COC)                                                                \
    X(COCFile, FileCOC, 0, FileCOC)                                                                \
    X(ServerOpened, Server, 0, Server)                                                             \
    X(ServerProperty, Server, 1, Server)                                                           \
    X(ServerAcknowledged, Server, 2, Server)                                                       \
    X(CtrlOpened, Ctrl, 0, Ctrl)                                                                   \
    X(CtrlProperty, Ctrl, 1, Ctrl)                                                                 \
    X(CtrlTune, Ctrl, 2, Ctrl)                                                                     \
    X(CtrlLegalTypes, Ctrl, 3, Ctrl)                                                               \
    /* a function of the controller group called with the radio group's user data */              \
    X(CtrlChangeRadioGroup, Ctrl, 4, CtrlRadioGroup)                                               \
    X(CtrlTelephony, Ctrl, 5, Ctrl)                                                                \
    X(CtrlAbonentsNames, Ctrl, 6, Ctrl)                                                            \
    X(CtrlAllInternalAbonents, Ctrl, 7, Ctrl)                                                      \
    X(CtrlAssignedInAbonents, Ctrl, 8, Ctrl)                                                       \
    X(CtrlAcknowledged, Ctrl, 9, Ctrl)                                                             \
    X(CtrlArrayRadioGroup, CtrlRadioGroup, 0, CtrlRadioGroup)                                      \
    X(CtrlEndPoint, CtrlEndPoint, 0, CtrlEndPoint)                                                 \
    X(CtrlRadioPropertiesEx, CtrlRadioPropertyesEx, 0, CtrlRadioPropertyesEx)                      \
    X(CtrlFile, FileCtrl, 0, FileCtrl)                                                             \
    X(DGOpened, DG, 0, DG)                                                                         \
    X(DGConfig, DG, 1, DG)                                                                         \
    X(DGNumPlan, DG, 2, DG)                                                                        \
    X(DGAcknowledged, DG, 3, DG)                                                                   \
    X(TCPProperty, TCPDG, 0, TCPDG)                                                                \
    X(TCPRemoteSystems, TCPDG, 1, TCPDG)                                                           \
    X(TCPLocalInterfaces, TCPDG, 2, TCPDG)                                                         \
    X(TCPAcknowledged, TCPDG, 3, TCPDG)                                                            \
    X(QSIGProperty, QSIGDG, 0, QSIGDG)                                                             \
    X(QSIGConfig, QSIGDG, 1, QSIGDG)                                                               \
    X(QSIGAbonentNumbers, QSIGDG, 2, QSIGDG)                                                       \
    X(QSIGFullConfig, QSIGDG, 3, QSIGDG)                                                           \
    X(QSIGAcknowledged, QSIGDG, 4, QSIGDG)                                                         \
    X(SIPProperty, SIPDG, 0, SIPDG)                                                                \
    X(SIPAcknowledged, SIPDG, 1, SIPDG)                                                            \
    X(IAX2Property, IAX2DG, 0, IAX2DG)                                                             \
    X(IAX2Acknowledged, IAX2DG, 1, IAX2DG)                                                         \
    X(DGFile, FileDG, 0, FileDG)                                                                   \
    X(FDGOpened, FDG, 0, FDG)                                                                      \
    X(FDGRemoteSystems, FDG, 1, FDG)                                                               \
    X(FDirOpened, FDirectory, 0, FDirectory)                                                       \
    X(FDirList, FDirectory, 1, FDirectory)                                                         \
    X(PhoneLibOpened, PhoneLib, 0, PhoneLib)                                                       \
    X(PhoneLibDirectory, PhoneLib, 1, PhoneLib)                                                    \
    X(PhoneLibStations, PhoneLib, 2, PhoneLib)                                                     \
    X(PhoneLibAcknowledged, PhoneLib, 3, PhoneLib)                                                 \
    X(FGroupOpened, FGroup, 0, FGroup)                                                             \
    X(FGroupList, FGroup, 1, FGroup)                                                               \
    X(FGroupAcknowledged, FGroup, 2, FGroup)                                                       \
    X(GroupOpened, GroupAbonent, 0, GroupAbonent)                                                  \
    X(GroupProperty, GroupAbonent, 1, GroupAbonent)                                                \
    X(GroupAcknowledged, GroupAbonent, 5, GroupAbonent)

// Being scoped, this enum can reuse a group's name: CtrlEndPoint is both a Slot and a FamilyGroup,
// with unrelated values. The one-byte type limits the list, since a value above 255 does not
// compile.
enum class Slot : uint8_t {
    // None takes 0, so a zero-initialized Slot means no callback. It is not in the X-macro list,
    // which is why kSlotTable has to supply a row for it by hand.
    None,
// Only the first column is used here; the other three go into kSlotTable.
#define MIREL_X(slot, group, index, ud) slot,
    // Listed slots start at 1: WSOpened is 1, CtrlChangeRadioGroup is 33 and the last,
    // GroupAcknowledged, is 74. Count is then 75, the table's size with None included.
    MIREL_FAMILY_SLOTS(MIREL_X)
#undef MIREL_X
    Count
};

// The fields' order is the order of the values in each kSlotTable row, which is initialized by
// position. Swapping group and userData would still compile, as both have the same type, and would
// misdirect the slots where they differ.
struct SlotSpec {
    // The slot's identifier as text, a string literal with static lifetime that nobody has to
    // free.
    const char* name;
    // For Slot::None this is FamilyGroup::Count, one past the last group, so test for it before
    // using the value as an index into kGroupNames.
    FamilyGroup group;     // whose setter stores the function
    // Counted within the group, not within the slot list, and gaps are normal: the WS slots use 0,
    // 1, 6, 9, 10 and 11. It therefore can't be worked out from a row's position.
    uint8_t index;         // the function's place in that setter
    // Take the user data by this field and not by group. For CtrlChangeRadioGroup the function is
    // number 4 of Ctrl, but the user data is that of CtrlRadioGroup; passing Ctrl's would hand the
    // callback another group's pointer.
    FamilyGroup userData;  // whose user data the call hands back
};

// Row i must describe the Slot of value i. The handwritten "none" row keeps that true by filling
// place 0; without it WSOpened, value 1, would read the row of WSStateArrange. The compiler would
// not object, because an array with too few initializers just gets a zeroed last row, with a null
// name and group WS.
inline constexpr SlotSpec kSlotTable[static_cast<size_t>(Slot::Count)] = {
    {"none", FamilyGroup::Count, 0, FamilyGroup::Count},
#define MIREL_X(slot, group, index, ud) {#slot, FamilyGroup::group, index, FamilyGroup::ud},
    MIREL_FAMILY_SLOTS(MIREL_X)
#undef MIREL_X
};

// Indexed by the FamilyGroup value, with the names spelled exactly as in the list.
// FamilyGroup::Count has no entry, so it must not be used as an index.
inline constexpr const char* kGroupNames[static_cast<size_t>(FamilyGroup::Count)] = {
#define MIREL_X(g) #g,
    MIREL_FAMILY_GROUPS(MIREL_X)
#undef MIREL_X
};

// A plain array lookup without a range check: the argument must be below Slot::Count. Slot::None
// is allowed and gives the "none" row, whose groups are both FamilyGroup::Count. The reference
// points into a constant table and stays valid for the whole run.
inline const SlotSpec& SlotOf(Slot s) { return kSlotTable[static_cast<size_t>(s)]; }

}  // namespace families
}  // namespace mirel
