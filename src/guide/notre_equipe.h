#pragma once

#include <qcoro/qcorotask.h>
#include <QColor>
#include <QJsonObject>
#include <QWidget>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

// The geometry of the agents' grid for an available width.
struct GrilleEquipe {
  int colonnes = 1;
  double largeurCarte = 0;
  double hauteurCarte = 0;
  double tailleNom = 0;
  double taillePoste = 0;
  double tailleVille = 0;
};
GrilleEquipe grilleEquipe(double largeur);
// The first user-perceived character of the first two words, in upper case.
QString initialesEquipe(const QString& nom);

// The card of one agent; the picture comes over http or https only, a grey box otherwise.
class _Carte : public QWidget {
 public:
  _Carte(const QJsonObject& agent, const GrilleEquipe& g, QWidget* parent = nullptr);
  void appliquer(const GrilleEquipe& g);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QCoro::Task<> chargerPhoto();
  QJsonObject _agent;
  GrilleEquipe _g;
  QImage _photo;
};

// The maker's official agents with the security notice, read from the help server.
class NotreEquipeVue : public QWidget {
 public:
  NotreEquipeVue(QString groupe, QColor accent, QWidget* parent = nullptr);
  int nbCartes() const;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  QCoro::Task<> _lire();
  void teinterAppel();
  void montrer(const QJsonObject& reponse);
  void disposer();

  QString _groupe;
  QColor _accent;
  bool _demande = false;
  quint64 _requete = 0;
  QStackedWidget* _etats = nullptr;
  QWidget* _grille = nullptr;
  QVBoxLayout* _liste = nullptr;
  QList<_Carte*> _cartes;
  class QPushButton* _appel = nullptr;
};

// "Notre équipe": the view under the brand bar.
class NotreEquipeScreen : public QWidget {
 public:
  explicit NotreEquipeScreen(QWidget* parent = nullptr);
};
