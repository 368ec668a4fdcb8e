#pragma once

// The repository action that ExerciseActionForm asks a name and a description
// for. Values 10 and 11 are unused.
enum ExerciseActions {
    EA_AddProject = 0,
    EA_AddConfigSet = 1,
    EA_AddConfig = 2,
    EA_CopyConfigRepToRep = 3,
    EA_CopySetRepToRep = 4,
    EA_CopyProjectRepToRep = 5,
    EA_CopyRepToWork = 6,
    EA_CopyWorkToRep = 7,
    EA_CopyWorkToWork = 8,
    EA_RenameConfig = 9,
    EA_ImportFromZip = 12,
};
