#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "secteurs/abonnements/recu_prestation_pdf.h"

class QDialog;
class QProgressBar;
class QPushButton;

// The service receipt: a titled list of dated amounts with their totals per currency for one payer,
// printed on the roll, opened as an A4 document or shared. Opened by name with the arguments
// "abonne", "lignes", "iu", "titre", "modePaiement" and "note"; its actions come up once it is first
// shown.
class ImprimerPrestationAbonne : public QWidget {
  Q_OBJECT
 public:
  ImprimerPrestationAbonne(Row abonne, Rows lignes, QString iu, QString titre, QString modePaiement = {},
                           QString note = {}, QWidget* parent = nullptr);
  static QWidget* depuisArguments(const QVariantMap& args);

  bool occupe() const { return _busy; }
  // What the documents are laid out from at this moment.
  EntreesRecuPrestation entrees() const;

  bool entetePrete() const { return _enteteChargee; }

  // The firm's texts and logo, stored in one update once all are read.
  QCoro::Task<> _loadHeaderData();
  void montrerImpression();
  QCoro::Task<> imprimerThermique();
  QCoro::Task<> _openA4();
  QCoro::Task<> _share();
  // "recu_prestation_<iu>.pdf" in the temporary folder: the shares of one operation write one file.
  QString _cheminPartage() const;

 Q_SIGNALS:
  void enteteChargee();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QCoro::Task<> attendreEntete();
  void _setBusy(bool oui);
  void _snack(const QString& texte, bool erreur = true);
  void _showPdfOptions(const QString& chemin);
  void _sauvegarder(const QString& chemin);

  EntreesRecuPrestation _e;
  bool _busy = false;
  bool _premierAffichage = true;
  bool _enteteChargee = false;
  QProgressBar* _spinner = nullptr;
  QPushButton* _options = nullptr;
};
