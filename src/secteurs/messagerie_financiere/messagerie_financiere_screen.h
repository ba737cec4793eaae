#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QImage>
#include <QWidget>

#include "secteurs/messagerie_financiere/lettre_financiere.h"
#include "ui/declarations_widgets.h"

class ApercuLettre;
class BoutonOccupe;
class Minuterie;

// The financial-letter composer: the form at the left, the page as it will print at the right,
// redrawn a moment after each change; "PDF" or "Image" (a 300 dpi PNG of the page).
class MessagerieFinanciereScreen : public QWidget {
  Q_OBJECT
 public:
  explicit MessagerieFinanciereScreen(QWidget* parent = nullptr);
  ~MessagerieFinanciereScreen() override;

  // What the form holds now, with the letterhead, the signature and the stamp.
  LettreFinanciere lettre() const;
  // The preview drawn from the form as it is now.
  void actualiserApercu();
  QImage apercu() const;
  int nombreApercus() const { return _apercus; }

  QCoro::Task<> choisirSignature();
  QCoro::Task<> exporterPdf();
  QCoro::Task<> exporterImage();

 private:
  void changement();
  void majMontant();
  void majCachet();
  bool valider();

  LettreFinanciere _entete;
  QByteArray _signature;
  QByteArray _cachetOctets;
  int _apercus = 0;
  Minuterie* _delai;
  QLineEdit* _banque;
  QLineEdit* _lieu;
  QDateEdit* _date;
  QLineEdit* _objet;
  QPlainTextEdit* _corps;
  QLineEdit* _montant;
  QComboBox* _devise;
  QLabel* _enLettres;
  QLineEdit* _signataire;
  QLineEdit* _fonction;
  QLabel* _etatSignature;
  QPushButton* _retirerSignature;
  QCheckBox* _cachet;
  QLabel* _etatCachet;
  BoutonOccupe* _pdf;
  BoutonOccupe* _image;
  ApercuLettre* _apercu;
};
