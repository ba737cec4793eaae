#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QString>

class QWidget;

// The catalogue's "Rapport généré" dialog: share, show, save a copy, close. Every catalogue PDF
// (stock statement, product list) goes through it, so they share one share text and one copy name.
namespace optionsPdfCatalogue {
inline constexpr const char* kTextePartage = "Liste des produits";
inline constexpr const char* kPrefixeCopie = "liste_produits";

// Completes once the dialog is closed and its action done.
QCoro::Task<> _showPdfOptionsDialog(QPointer<QWidget> ecran, QString fichier);
}  // namespace optionsPdfCatalogue
