#pragma once

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/types.h"
#include "impression/document_pdf.h"
#include "secteurs/salle_sport/regles_salle.h"

// The firm's header of the gym's documents, read from the preferences.
struct EnteteSalle {
  QString entreprise, adresse, telephone, succursale, idSuc;
  // The branch's name, else "Succursale " and its id.
  QString libelleSuccursale() const;
};

// A QR code framed for a wall or a card: a square code inside a rounded brand-blue border.
class CadreQrPdf : public BlocPdf {
 public:
  CadreQrPdf(QString donnees, double cote, double marge = 18, QColor bordure = QColor(0x00, 0x20, 0x60),
             double epaisseur = 2, double rayon = 12);
  DecoupePdf decouper(double largeur) const override;

 private:
  QString _donnees;
  double _cote, _marge;
  QColor _bordure;
  double _epaisseur, _rayon;
};

// The member's QR card and the members reports of the register.
namespace documentsSalle {
// What a member's code holds: its qr_token, else its iu.
QString payloadQr(const Row& abonne);
// One A4 page: the title band, the address line, then the name and the framed code in the middle.
QByteArray pdfCarteQr(const EnteteSalle& e, const QString& payload, const QString& nom);
// A check-in poster: the firm's band with `titreBande`, the contact line, then the heading, the
// framed code of `url` and the instructions, in the middle of one A4 page.
QByteArray pdfAfficheQr(const QString& entreprise, const QString& adresse, const QString& telephone,
                        const QString& url, const QString& titreBande, const QString& accroche,
                        const QString& consigne);

// A page of one framed code: the title band, the contact line, then in the middle the heading, the
// code and the instructions, and an optional line at the foot.
struct PageQrSalle {
  QString entreprise, succursale, titreBande, adresse, telephone;
  QString accroche;
  double tailleAccroche = 24;
  QString code;
  double cote = 300;
  QString consigne;
  double largeurConsigne = 360;
  QString pied;
};
QByteArray pdfPageQr(const PageQrSalle& p);

struct Rapport {
  QString titre;
  QStringList entetes;
  QList<QStringList> lignes;
};
// "actifs", "expires" or "bientot" over the members in their order, against `aujourdhui`.
Rapport construireRapport(const QString& cle, const Rows& abonnes, const salleSport::Echeances& echeances,
                          const QDate& aujourdhui);
QByteArray pdfRapport(const EnteteSalle& e, const Rapport& r, const QDate& aujourdhui);
}  // namespace documentsSalle
