#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

// The deposit receipt's documents and texts, built from the receipt map and the screen's state.
struct RecuCoopec {
  QVariantMap transaction;
  bool duplicata = false;
  QByteArray logo;
  QString entreprise;
  QString adresse;
  QString telephone;
  QString mention;
  QString creditsProduit;
  QString agent;
  QDateTime moment;  // when the document is built

  // The firm details and logo as the screen reads them, with their defaults.
  static RecuCoopec depuisPreferences(QVariantMap transaction, bool duplicata);
  QString montantTexte() const;  // "1 234,50"
  QString devise() const;        // "USD" when none
  QString payloadQr() const;     // idtrans|nom|1234.5|devise|date, "null" for a value that is none
  QString textePartage() const;
};

namespace recuCoopec {
// The first "logo.png", "logo.jpg" or "logo.jpeg" (any case) of the documents' img folder; empty
// when none or unreadable (logged).
QByteArray chargerLogo();
QByteArray pdfA4(const RecuCoopec& r);
QByteArray pdfThermique(const RecuCoopec& r);
}  // namespace recuCoopec
