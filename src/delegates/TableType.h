#pragma once

// Which table a TableDelegate paints.
enum TableType {
    TT_WorkingSet = 0, // configurations of the working set
    TT_Users = 1,      // user accounts
};
