#pragma once

class QStackedWidget;
class QWidget;

// The page of a stack shown while its content loads: a turning ring of `diametre`, centred.
namespace pageAttente {
// Adds the page to `pile`; gives it.
QWidget* ajouter(QStackedWidget* pile, int diametre = 36);
}  // namespace pageAttente
