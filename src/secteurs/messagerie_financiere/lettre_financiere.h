#pragma once

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QString>

// A financial letter: a movement of funds attested to a bank, on the firm's letterhead, with the
// amount in figures and in words, the signatory's signature and the firm's stamp. No widgets.
struct LettreFinanciere {
  // Letterhead
  QString entreprise;
  QString adresse;
  QString telephone;
  QByteArray logo;  // encoded image, empty: none

  QString banque;  // the addressee
  QString lieu;
  QDate date;
  QString objet;
  QString corps;
  double montant = 0;
  QString devise;
  QString signataire;
  QString fonction;
  QByteArray signature;  // encoded image, empty: none
  QByteArray cachet;     // encoded image, empty: none
  double opaciteCachet = 0.85;

  // The letterhead from the signed-in firm's preferences and its logo on this device.
  static LettreFinanciere depuisPreferences();
};

namespace lettreFinanciere {
// "2 500 000,50 FC".
QString montantEnChiffres(const LettreFinanciere& l);
// "Deux millions cinq cent mille francs congolais et cinquante centimes".
QString montantEnToutesLettres(const LettreFinanciere& l);
// A4, the receipt font embedded. Throws ErreurMeruva when the PDF cannot be written.
QByteArray pdf(const LettreFinanciere& l);
// The PDF's pages at `dpi`, one under the other, as PNG bytes that carry that resolution.
QByteArray png(const QByteArray& pdf, int dpi = 300);
// The first page at a given width in pixels, for the preview.
QImage apercu(const QByteArray& pdf, int largeurPx);
}  // namespace lettreFinanciere
