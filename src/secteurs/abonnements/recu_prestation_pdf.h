#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

#include "core/types.h"

class BlocPdf;

// Everything a service receipt prints: what the caller gave, the firm's texts and logo, and the
// moment it is laid out.
struct EntreesRecuPrestation {
  Row abonne;  // nom, iu, categorie, telephone; rubrique: the payer box's heading when not a subscriber
  Rows lignes;
  QString iu;
  QString titre;
  QString modePaiement;
  QString note;

  QString entreprise = QStringLiteral("Entreprise");
  QString succursale;
  QString adresse;
  QString telephone;
  QString mentionPerso;  // mention_facture_personalise
  QString mention;       // mention_facture
  QString meruva;        // exactly "oui": the application's credit lines
  QString user;
  QByteArray logo;
  QDateTime moment;
};

// The service receipt's two layouts (roll and A4) and their value rules; reads nothing but what
// it is given.
namespace recuPrestation {
inline constexpr double kHauteurRouleauMm = 80;
inline constexpr double kLargeurDefautMm = 58;

using Totaux = QList<QPair<QString, double>>;

// Text of a value, empty when absent.
QString _s(const QVariant& v);
// A number as is, text read as a decimal number, anything else 0.
double _d(const QVariant& v);
// A line's currency, "FC" when it has none.
QString deviseLigne(const Row& ligne);
// Totals per currency in the order the currencies first appear.
Totaux _totauxParDevise(const Rows& lignes);
// The A4 page's label-value line: label, a blank, the value.
std::unique_ptr<BlocPdf> _kv(const QString& libelle, const QString& valeur, bool gras = false);

// Pages `largeurPt` wide and 80 mm high, the content flowing onto further pages.
QByteArray _generateThermique(const EntreesRecuPrestation& e, double largeurPt);
QByteArray _generatePdf(const EntreesRecuPrestation& e);

// The firm's texts from the preferences and its logo from the documents' "img" folder.
void lireEntreprise(EntreesRecuPrestation& e);
void lireTextes(EntreesRecuPrestation& e);
// logo.png, else logo.jpg, else logo.jpeg; empty when none or unreadable. Safe off the UI thread.
QByteArray lireLogo();
}  // namespace recuPrestation
