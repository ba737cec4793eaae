#pragma once

class QString;
class QVBoxLayout;
class QWidget;

// What the two credit screens do alike beyond their shared widgets.
namespace ecranCredit {
// Puts a fresh `contenu` in `conteneur` in place of the one shown and gives its layout. The old one
// leaves the tree at once and is deleted once the event that may come from it is over.
QVBoxLayout* renouvelerContenu(QVBoxLayout* conteneur, QWidget*& contenu);
// The firm, branch and agent a credit document names, and the moment it is made.
void enteteDocument(QString& entreprise, QString& succursale, QString& agent, QString& moment);
}  // namespace ecranCredit
