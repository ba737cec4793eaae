#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/types.h"
#include "recus/duplicata_pdf.h"

class Anneau;
class QPushButton;

// Reprints an earlier invoice as a duplicate: thermal or A4 print, save, share, system dialog.
// The branch tells apart invoices of one number in two branches; empty: the device's branch.
class ImprimerVentesEncoreScreen : public QWidget {
  Q_OBJECT
 public:
  ImprimerVentesEncoreScreen(QString facture, QString date, QString client, QString succursale = {},
                             QWidget* parent = nullptr);
  ~ImprimerVentesEncoreScreen() override;

  // Pushes the duplicate over the screen's navigator and ends once it is gone.
  static QCoro::Task<> ouvrirEtAttendre(QWidget* ecran, QString facture, QString date, QString client);

  bool charge() const { return _charge; }
  bool occupe() const { return _occupe > 0; }
  const EntreesDuplicata& entrees() const { return _entrees; }
  // How many roll duplicates the thermal prints have built.
  int constructions() const { return _constructions; }

  QCoro::Task<> initialiserEcran();
  QCoro::Task<> montrerOptionsImpression();
  QCoro::Task<> _imprimerThermique();
  QCoro::Task<> genererEtMontrerPdfA4();
  QCoro::Task<> montrerVisionneusePdf();
  QCoro::Task<> enregistrerPdf();
  QCoro::Task<> partagerLePdf();
  QByteArray genererPdfA4() const;
  // One page of its own length when `pageUnique` (the viewer's), else the roll's pages.
  QByteArray genererPdfThermique(bool pageUnique = false) const;
  // Nothing after a failure, whose message the screen shows.
  static QCoro::Task<std::optional<Rows>> chargerProduitsEnLigne(QString facture, QString idm, QString idSuc,
                                                                 QPointer<QWidget> ecran);

 private:
  static QCoro::Task<QByteArray> duplicataUneFois(std::shared_ptr<std::optional<QByteArray>> fait,
                                                  bool pageUnique, QPointer<ImprimerVentesEncoreScreen> self);
  QCoro::Task<> chargerProduits();
  void calculerTotauxVentes();
  void majEtat();
  void erreurRouge(const QString& texte);

  QString _succursale;
  EntreesDuplicata _entrees;
  QString _internetOnly = QStringLiteral("non");
  QString _convertirEnFc = QStringLiteral("non");
  QString _devise;
  bool _charge = false;
  bool _chargementEchoue = false;
  int _occupe = 0;
  int _constructions = 0;

  QPushButton* _imprimer;
  Anneau* _anneau;
};
