// The object types of the repository and of a configuration: the node kinds
// of the admin server's navigator tree and the objType of the editor's
// object records are one set of codes. The value of each is the ASCII code of
// the node's type letter in the tree text; the letters follow the rows of a
// QWERTY keyboard.
#pragma once

enum ObjType : int {
    OBJ_ROOT = 'q',                       // 113 RootHolder
    OBJ_PROJECT = 'w',                    // 119 ProgectHolder
    OBJ_CONFIG_SET = 'e',                 // 101 ConfigSetHolder
    OBJ_CONFIG = 'r',                     // 114 ConfigHolder
    OBJ_WS_FOLDER = 't',                  // 116 WSFolderHolder
    OBJ_WS = 'y',                         // 121 WSHolder
    OBJ_SUB_WS_FOLDER = 'u',              // 117 SubWSFolderHolder
    OBJ_SUB_WS = 'i',                     // 105 SubWSHolder
    OBJ_COC_FOLDER = 'o',                 // 111 COCFolderHolder
    OBJ_COC = 'p',                        // 112 COCHolder
    OBJ_CONTROL_FOLDER = 'a',             // 97  ControlFolderHolder
    OBJ_CONTROL = 's',                    // 115 ControlHolder; the editor's server object
    OBJ_ATM_FOLDER = 'd',                 // 100 ATMFolderHolder
    OBJ_ATM = 'f',                        // 102 ATMHolder
    OBJ_DIGITAL_GATEWAY_FOLDER = 'g',     // 103 DigitalGatewayFolderHolder
    OBJ_DIGITAL_GATEWAY = 'h',            // 104 DigitalGatewayHolder
    OBJ_GROUP_FOLDER = 'l',               // 108 GroupFolderHolder
    OBJ_GROUP = 'z',                      // 122 GroupHolder
    OBJ_CONTROLLER = 'x',                 // 120 ControllerHolder
    OBJ_DIRECTORY_FOLDER = 'c',           // 99  DirectoryFolderHolder
    OBJ_DIRECTORY = 'v',                  // 118 DirectoryHolder; the editor's phone library
};
