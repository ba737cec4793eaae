#pragma once

// Qt's own texts (standard buttons, print and file dialogs, calendars) in French, as the rest of the
// application: French default locale and Qt's French translations.
namespace langueQt {
// Once, after the application object exists. False when Qt's French translations were not found
// (the locale is French all the same).
bool installerFrancais();
}  // namespace langueQt
