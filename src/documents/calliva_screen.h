#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QString>
#include <QWidget>
#include <optional>

#include "documents/editeur_modele.h"
#include "ui/declarations_widgets.h"

class CallivaPageCanvas;
class QTimer;

// The document editor: mentions, masks and signatures laid over the pages of a PDF or a picture,
// exported as a new PDF and saved again every 30 seconds. Nothing of the document survives closing
// the screen but what it wrote to disk.
class CallivaScreen : public QWidget {
  Q_OBJECT
 public:
  explicit CallivaScreen(QWidget* parent = nullptr);
  ~CallivaScreen() override;

  // Tests: the autosave period (30 s) and how long the saved mark stays (2 s).
  static void setDelais(int autosaveMs, int marqueMs);

  // State, read by tests.
  const QList<calliva::DocPage>& pages() const { return _doc.pages; }
  QList<calliva::Elem>& elems() { return _doc.elems; }
  int pageCourante() const { return _doc.pageCourante; }
  std::optional<int> selection() const { return _doc.selection; }
  bool occupe() const { return _occupe; }
  bool apercu() const { return _apercu; }
  bool pret() const { return _pret; }
  double progres() const { return _progres; }
  bool horsLigne() const { return _horsLigne; }
  const QString& police() const { return _police; }
  std::optional<QString> sortie() const { return _sortie; }
  std::optional<QString> dossier() const { return _dossier; }
  bool sauve() const { return _sauve; }
  bool autosaveActive() const;
  QWidget* vueCourante() const;
  CallivaPageCanvas* pageEdition() const { return _edition; }
  CallivaPageCanvas* pageApercu() const { return _apercuVue; }

  // Operations.
  QCoro::Task<> _precharger();
  QCoro::Task<> _importerPdf();
  QCoro::Task<> _importerImage();
  void _nouveauDocument();
  void _ouvrirDossier();
  void _selectionner(int index);
  void _deplacer(int index, double dx, double dy);
  void _redimensionner(int index, double dx, double dy);
  void _changerPage(int delta);
  void _ajouterMention();
  void _ajouterMasque();
  void _supprimerSelection();
  void _supprimerPage();
  void _deplacerPage(int delta);
  QCoro::Task<> _pivoterPage();
  QCoro::Task<> _saisirTaille(int index);
  QCoro::Task<> _choisirPolice();
  void _changerTaille(int index, double taille);
  void _basculerStyle(int index, bool italique);
  void _changerCouleur(int index, quint32 couleur);
  void _changerTexte(int index, const QString& texte);
  QCoro::Task<> _dessinerSignature();
  QCoro::Task<> _importerSignature();
  QCoro::Task<> _dupliquerZone();
  QCoro::Task<> _basculerFond(int index);
  QCoro::Task<> _retraiterSignature(int index);
  QCoro::Task<QByteArray> _construirePdf();
  QCoro::Task<QString> _ecrireFichier(QByteArray octets);
  void _demarrerAutosave();
  QCoro::Task<> _autosauver();
  QCoro::Task<> _exporter();

 Q_SIGNALS:
  // A sheet or dialog of the editor opened (tests answer it).
  void dialogueOuvert(QDialog* dialogue);
  void prepare();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QWidget* construireBarreTitre();
  QWidget* construirePreparation();
  QWidget* construireAccueil();
  QWidget* construireEditeur();
  QWidget* construireBarreOutils();
  QWidget* _panneauSelection(int index);
  QWidget* _controlesTexte(int index, QWidget* parent);
  QWidget* _controlesCover(int index, QWidget* parent);
  QWidget* _controlesSignature(int index, QWidget* parent);
  QPushButton* _outil(QWidget* parent, const QString& nom, const QString& libelle, bool primaire = false);
  QWidget* _pastille(int index, quint32 couleur, QWidget* parent);
  // The screen after a change; `panneau` rebuilds the selection panel too.
  void rafraichir(bool panneau = true);
  void disposerCorps();
  void afficherAvis(const QString& texte);
  QDialog* feuille(const QString& nom, const QString& titre);
  QCoro::Task<> _optionsPdf(QByteArray octets);
  bool elementValide(int index) const;
  QString familleDefaut() const;

  calliva::Document _doc;
  bool _occupe = false;
  bool _apercu = false;
  QString _police = QStringLiteral("Arial (Arimo)");
  bool _pret = false;
  double _progres = 0;
  bool _horsLigne = false;
  std::optional<QString> _sortie;
  std::optional<QString> _dossier;
  QTimer* _autosave = nullptr;
  bool _sauve = false;
  std::optional<int> _panneauPour;  // the element the selection panel was built for

  QWidget* _marqueSauve;
  QStackedWidget* _pile;
  QWidget* _preparation;
  QWidget* _attente;
  QWidget* _accueil;
  QWidget* _editeur;
  QProgressBar* _barreProgres;
  QLabel* _pourcentage;
  QWidget* _corps;
  QWidget* _volet2;  // headers and line of the two panes
  QLabel* _enteteEdition;
  QLabel* _enteteApercu;
  QWidget* _separation;
  QWidget* _bascule;
  QPushButton* _basculeEdition;
  QPushButton* _basculeApercu;
  CallivaPageCanvas* _edition;
  CallivaPageCanvas* _apercuVue;
  QWidget* _voileOccupe;
  QWidget* _conteneurPanneau;
  QVBoxLayout* _lignePanneau;
  QWidget* _panneau = nullptr;
  QLabel* _libellePage;
  QToolButton* _precedente;
  QToolButton* _suivante;
  QToolButton* _pivoter;
  QToolButton* _avant;
  QToolButton* _apres;
  QToolButton* _supprimerPageBouton;
};
