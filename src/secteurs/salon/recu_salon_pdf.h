#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "core/types.h"

// What the salon receipt prints besides the sale line: the firm's texts and logo, and the moment
// of printing.
struct EntreesRecuSalon {
  Row ligne;  // the salon sale line as written
  QString entreprise;
  QString adresse;
  QString telephone;
  QString mention;  // mention_facture
  QString meruva;   // "oui": the application's credit lines
  QByteArray logo;
  QDateTime moment;
};

// The salon receipt's documents and shared text; reads nothing.
namespace recuSalon {
inline constexpr double kHauteurThermiqueMm = 80;
inline constexpr double kLargeurDefautMm = 58;

QString devise(const Row& ligne);
// A stored amount of the line with its currency: "25 000,00 FC".
QString montantLigne(const Row& ligne, const char* colonne);
// The quantity as every number is shown: "2", "1,5".
QString quantite(const Row& ligne);
// What the client paid: the line's total less its discount, never below zero.
double net(const Row& ligne);
// That amount with the currency: "1 234,50 USD".
QString montantNet(const Row& ligne);
bool aRemise(const Row& ligne);
bool mentionVisible(const QString& mention);

QByteArray _createPdfA4(const EntreesRecuSalon& e);
// Pages `largeurPt` wide and 80 mm high.
QByteArray _createPdfThermique(const EntreesRecuSalon& e, double largeurPt);
QString messageTicket(const Row& ligne, const QDateTime& moment);
// The firm's logo kept by the profile, empty when there is none (a failure is logged).
QByteArray _loadLogo();
}  // namespace recuSalon
