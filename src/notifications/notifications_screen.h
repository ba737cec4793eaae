#pragma once

#include <QVariantMap>
#include <QWidget>
#include <functional>

class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The inbox as cards, newest first, under the e-mail warning card when it is raised. Opening it
// marks everything read; the refresh pulls at once; "Tout effacer" empties the inbox.
class NotificationsScreen : public QWidget {
  Q_OBJECT
 public:
  explicit NotificationsScreen(QWidget* parent = nullptr);

  // Run when the screen opens and by the refresh.
  void _load();
  void _readLocal();
  void _vider();

  static QString _lien(const QVariantMap& entree);
  // "dd/MM/yyyy à HH:mm" in local time; empty when the date cannot be read.
  static QString _quand(const QVariantMap& entree);

  // Tests: opens the link instead of a web page.
  static void setOuvreurLien(std::function<void(const QString&)> ouvreur);

 private:
  QWidget* _card(const QVariantMap& entree);
  QWidget* _emailCard();
  void _afficher();
  void _ouvrirLien(const QString& lien);

  QList<QVariantMap> _entrees;
  bool _chargement = true;
  bool _emailActif = false;
  QString _emailMessage;

  QStackedWidget* _corps = nullptr;
  QVBoxLayout* _liste = nullptr;
  QToolButton* _effacer = nullptr;
};
