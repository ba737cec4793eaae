#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <optional>
#include <utility>

#include "etiquettes/reglages_etiquette.h"

class QDateTime;
class QWidget;

// The label tool's designer: the catalogue's label with the tool's own "brx_" settings and a QR choice.
namespace BrxEtiquette {
// The tool's settings for one opening: its keys first, then the catalogue's; `qr` when none is stored.
ReglagesEtiquette lire(const PreferencesStore& p, const std::optional<std::pair<double, double>>& taille,
                       bool qr, const QString& code, const QString& entreprise, const QString& nom,
                       const QString& prix);
QByteArray _construirePdf(const ReglagesEtiquette& r, const QString& code);
// "etiquette_<code in letters and digits>_<yyMMdd_HHmmss>.pdf", the name "Sauvegarder" keeps.
QString nomFichier(const QString& code, const QDateTime& moment);
// The designer for one card, then the PDF's actions ("Sauvegarder" into BrivexBareCode).
QCoro::Task<> ouvrir(QPointer<QWidget> ecran, QString code, QString entreprise, QString nom, QString prix,
                     bool qr);
}  // namespace BrxEtiquette
