#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QWidget>

class Anneau;
class QLabel;
class QPdfDocument;
class QPushButton;
class QStackedWidget;
class QToolButton;
class SurfacePdf;

// Shows a PDF file the application made, one page at a time: page moves, zoom from 100 % to
// 500 %, printing on the document printer and sharing. Opened with the argument "chemin"; it
// answers nothing.
class LirePDF : public QWidget {
  Q_OBJECT
 public:
  enum class Etat { chargement, charge, erreur };
  static constexpr double kEchelleMin = 1.0;
  static constexpr double kEchelleMax = 5.0;
  static constexpr double kPasEchelle = 0.5;

  explicit LirePDF(const QString& chemin, QWidget* parent = nullptr);
  ~LirePDF() override;

  // The last segment of the path, "\" counting as "/".
  static QString nomFichier(const QString& chemin);

  Etat etat() const { return _etat; }
  QString texteErreur() const { return _texteErreur; }
  int pageCourante() const { return _page; }  // from 1
  int nombrePages() const { return _nombrePages; }
  double echelle() const { return _echelle; }

  void allerAPage(int page);
  void zoomAvant();
  void zoomArriere();
  void reinitialiserZoom();

 Q_SIGNALS:
  void chargementTermine();

 private:
  QCoro::Task<> charger();
  QCoro::Task<> imprimer();
  void partager();
  void appliquerEchelle(double e);
  void majEtat();
  void toast(const QString& texte);

  QString _chemin;
  Etat _etat = Etat::chargement;
  QString _texteErreur;
  int _page = 1;
  int _nombrePages = 0;
  double _echelle = 1.0;
  QPdfDocument* _document = nullptr;

  QLabel* _compteur;
  QToolButton* _zoomArriere;
  QLabel* _pourcentage;
  QToolButton* _zoomAvant;
  QToolButton* _reinitialiser;
  QToolButton* _partager;
  QToolButton* _imprimer;
  QStackedWidget* _corps;
  Anneau* _anneau;
  QLabel* _detailErreur;
  QPushButton* _reessayer;
  SurfacePdf* _surface;
  QWidget* _pied;
  QWidget* _progression;
  QLabel* _textePage;
  QToolButton* _premiere;
  QToolButton* _precedente;
  QToolButton* _suivante;
  QToolButton* _derniere;
};
