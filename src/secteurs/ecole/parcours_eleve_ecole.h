#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QHash>
#include <memory>

#include "secteurs/ecole/parcours_eleve.h"
#include "ui/attente_page.h"

class QLabel;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;

// The pupil path sheet: one tab per school year (newest first) with its class and decision, fees,
// attendance and the pupil's details, then "TOTAL GÉNÉRAL"; fee statements and the pupil sheet as
// PDF. A sheet anchored to the bottom of the window, 85 % high, dragged between 50 % and 95 %.
//
// Page argument: apprenant (the register's pupil row).
class ParcoursEleveSheet : public PageReponse {
  Q_OBJECT
 public:
  explicit ParcoursEleveSheet(const QVariantMap& args, QWidget* parent = nullptr);
  ~ParcoursEleveSheet() override;

  bool chargement() const { return _chargement; }
  bool statsPretes() const { return _statsPretes; }
  QString erreur() const { return _erreur; }
  const parcoursEleve::Parcours& parcours() const { return *_parcours; }
  const QHash<QString, parcoursEleve::_StatsPresence>& stats() const { return _stats; }
  QTabWidget* onglets() const { return _onglets; }
  double hauteurRelative() const { return _hauteur; }
  void setHauteurRelative(double h);

  // The documents; `annee` null for all years. They give the PDF (empty on failure) once offered.
  QCoro::Task<QByteArray> _exporterFrais(const parcoursEleve::_AnneeParcours* annee);
  QCoro::Task<QByteArray> _genererFiche(parcoursEleve::_AnneeParcours annee);
  void setDelaiPhotoMs(int ms) { _delaiPhotoMs = ms; }

 Q_SIGNALS:
  void etatChange();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  QCoro::Task<> ouvrir();
  void afficher();
  QWidget* _vueAnnee(const parcoursEleve::_AnneeParcours& annee);
  QWidget* _enteteAnnee(const parcoursEleve::_AnneeParcours& annee);
  QWidget* _tableauFrais(const QList<parcoursEleve::_LigneFrais>& lignes, bool baremeEnregistre,
                         bool avecColonneAnnees = false);
  void remplirPresence(QWidget* bloc, const QString& annee);
  QWidget* _blocPresence(const parcoursEleve::_AnneeParcours& annee);
  QWidget* _blocDetails(const parcoursEleve::_AnneeParcours& annee);
  QWidget* _vueTotal();
  // The document built (or the failure `erreur` said) written and offered under `nom`.
  QCoro::Task<QByteArray> offrir(QByteArray pdf, QString erreur, QString nom);

  std::shared_ptr<parcoursEleve::Parcours> _parcours;
  QHash<QString, parcoursEleve::_StatsPresence> _stats;
  QHash<QString, QWidget*> _blocsPresence;
  bool _chargement = true;
  bool _statsPretes = false;
  QString _erreur;
  double _hauteur = 0.85;
  int _delaiPhotoMs = 15000;
  int _yPoignee = -1;

  QWidget* _feuille;
  QWidget* _poignee;
  QStackedWidget* _etats;
  QLabel* _texteErreur;
  QLabel* _vide;
  QTabWidget* _onglets;
};
