#pragma once
#include <qcoro/qcorotask.h>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <optional>

#include "impression/impression_routee.h"
#include "impression/modeles_brivex.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

// The office printers of the printer services screen: USB ones to install with a driver,
// installed ones to test, choose for documents or remove, and network ones to add.
class BlocBureauWindows : public QWidget {
  Q_OBJECT
 public:
  using Redetection = std::function<QCoro::Task<>()>;
  BlocBureauWindows(EtatImprimantes etat, Redetection redetecter, QWidget* parent = nullptr);
  // The screen's new detection.
  void setEtat(EtatImprimantes etat);
  QString occupe() const { return _occupe; }

  // The title of a USB port's card and the name it is installed under.
  static QString titrePort(const PortUsb& p);
  static QString nomPort(const PortUsb& p);
  // The message of a successful installation answer.
  static QString messageInstallation(const QVariantMap& reponse);

 private:
  void redessiner();
  void setOccupe(const QString& marque);
  QWidget* carteUsb(const PortUsb& p);
  QWidget* _carte(const ImprimanteWindows& w);
  QCoro::Task<> _installerUsb(PortUsb port);
  QCoro::Task<> _reseau();
  QCoro::Task<> _apresInstallation(QVariantMap reponse);
  QCoro::Task<> _tester(QString nom, QString pilote, std::optional<FormatPage> format);
  QCoro::Task<> _supprimer(QString nom);
  void _dire(const QString& texte, bool erreur = false);

  EtatImprimantes _etat;
  Redetection _redetecter;
  QString _occupe;
  QWidget* _cartes;
  QVBoxLayout* _colonneCartes;
  QLabel* _vide;
  QPushButton* _boutonReseau;
};
