#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

// What the subscription receipt is laid out from: the payment map and the firm's header.
struct EntreesRecuSalle {
  QVariantMap paiement;
  QString entreprise = QStringLiteral("Salle de sport");
  QString adresse, telephone, mention, meruva, operateur;
  QByteArray logo;
  QDateTime moment;  // the edition time printed on the A4 page

  // The firm's preferences and logo; the operator is the payment's `user`, else the user signed in.
  static EntreesRecuSalle lire(const QVariantMap& paiement);
};

// The gym's subscription receipt as rows, as an A4 page, as a roll ticket and as a shared text.
namespace recuSalle {
inline constexpr double kLargeurRouleauDefaut = 164.41;  // 58 mm
inline constexpr double kHauteurRouleau = 255.12;        // 90 mm

// The value's text; the default only when the key is absent (an empty text stays empty).
QString valeur(const QVariantMap& m, const QString& cle, const QString& defaut = {});
double montant(const QVariantMap& m);
// "#,##0.00 <devise>".
QString montantTexte(const QVariantMap& m);
QString categorieLabel(const QVariantMap& m);
QList<QPair<QString, QString>> lignes(const QVariantMap& m);
QString textePartage(const EntreesRecuSalle& e);

QByteArray pdfA4(const EntreesRecuSalle& e);
// One or more pages of the roll, `largeur` points wide and 90 mm high.
QByteArray pdfThermique(const EntreesRecuSalle& e, double largeur);

// The bytes of the first logo.png, logo.jpg or logo.jpeg (any case) of the documents' "img" folder;
// empty when there is none or it cannot be read (logged).
QByteArray lireLogo();
}  // namespace recuSalle
