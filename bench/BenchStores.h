#pragma once
// A started program in a scratch home: the real, encrypted stores opened as at start-up,
// optionally with `objectives` learning-objective rows (every second one ticked when asked),
// and closed again at the end.

#include "support/TarnwickTest.h"

#include "app/App.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"

#include <stdexcept>

struct StartedStores {
    ScratchHome home;
    explicit StartedStores(int objectives = 0, bool alternateTicks = false)
    {
        ResetProgramState();
        if (!App::Instance()->OpenGuarded())
            throw std::runtime_error("start-up failed");
        if (objectives == 0)
            return;
        auto& main = *Module_Database::MainDatabase;
        main.Execute(QStringLiteral("DELETE FROM ud.UserDataLO"));
        main.Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                    "INSERT INTO ud.UserDataLO (LO_ID, Completed) SELECT i, i % ? FROM n"),
                     {objectives, alternateTicks ? 2 : 1});
    }
    ~StartedStores()
    {
        App::Instance()->Event_Closing();
        ResetProgramState();
    }
    StartedStores(const StartedStores&) = delete;
    StartedStores& operator=(const StartedStores&) = delete;
};
