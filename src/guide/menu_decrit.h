#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;

// Named options of a described menu entry.
struct OptionsItemMenu {
  std::optional<QColor> couleurIcone;  // default: dark blue in the light theme, grey in the dark one
  std::function<void()> onTap;         // the entry's own action, run before the menu's handler
};

// The icon colour of described entries in the current theme.
QColor couleurIconeMenu();
// The description's grey in the current theme.
QColor couleurDescriptionMenu();

// One described entry added to the menu: a 21-point icon (a glyph), the label in semi-bold and,
// when not blank, the description under it in grey on at most two lines; 48 points high. Its data
// is the key handed to the menu's handler (QMenu::triggered).
QAction* itemMenuDecrit(QMenu* menu, const QString& description, const QString& icone, const QString& label,
                        const QString& cle, const OptionsItemMenu& options = {});

// The five entries that close every home menu: theme switch (its tap toggles and remembers the
// theme), the maker's shop, the guide, assistance and the team.
QList<QAction*> itemsCommunsDashboard(QMenu* menu);
