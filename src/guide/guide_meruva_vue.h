/*
 * Declares one widget that holds the guide's content, the search text, the voice state and the
 * server's answer together, so its pages draw from the same fields. The small accessors read those
 * fields directly and start no work. Loading, listening, transcribing and asking are coroutines on
 * the same object: while one waits, the event loop runs and other methods can change the fields it
 * read before.
 */
#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

#include "guide/guide_contenu.h"
#include "guide/guide_recherche.h"

class EnregistreurVoix;
class Minuterie;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The guide's home: "Que voulez-vous faire ?", the search over the lessons, the home sections, the
// written answer of the help server and the spoken question. It stands on its own, without a page
// around it, so the sign-in help sheet can show it too.
class GuideMeruvaVue : public QWidget {
  Q_OBJECT
 public:
  explicit GuideMeruvaVue(const QString& secteur = {}, QWidget* parent = nullptr);
  // Declared without a body because the unique_ptr to EnregistreurVoix needs the full type to
  // delete it; a default body here would not compile where only the forward declaration is seen.
  ~GuideMeruvaVue() override;

  QString secteur() const { return _secteurVue; }
  // Returns the member itself, not a copy: a caller that keeps the reference sees later changes
  // and must not outlive the widget.
  const QList<_Lecon>& lecons() const { return _lecons; }
  const QList<QJsonObject>& categories() const { return _categories; }
  bool charge() const { return _charge; }
  bool vide() const { return _vide; }
  std::optional<QString> exemple() const { return _exemple; }
  bool ecoute() const { return _ecoute; }
  bool transcription() const { return _transcription; }
  bool attenteReponse() const { return _attenteReponse; }
  // An empty optional means no answer is held, which differs from holding an empty JSON object.
  const std::optional<QJsonObject>& reponse() const { return _reponse; }
  QString secteurChoisi() const { return _secteurChoisi; }

  // The search results of the current text, computed again at each call.
  QList<ResultatGuide> _resultats() const;
  QString _secteur() const;
  int _nbDe(const QJsonObject& categorie) const;
  QList<QJsonObject> _catsPleines() const;
  QString _nomCat(const QString& id) const;

  QCoro::Task<> _charger();
  void _appliquer(const QJsonObject& contenu);

 private:
  void construire();
  void redessiner();
  void construireListe();
  void construireEtatVide();
  void majChamp();
  void _surFrappe(const QString& texte);
  void _tournerExemple();
  // Chapters are numbered from 0, as in scoreLecon, so the default -1 can never name a real one.
  void _ouvrir(const _Lecon& lecon, int chapitre = -1);
  void _ouvrirCategorie(const QJsonObject& categorie);
  void ouvrirToutesCategories();
  QWidget* _ligne(const _Lecon& lecon, int chapitre = -1);
  QString sousTitre(const _Lecon& lecon) const;
  const _Lecon* leconDeId(const QString& id) const;
  void ajouterSections(QVBoxLayout* l);
  void ajouterResultats(QVBoxLayout* l);
  QWidget* _carteReponse();
  void ajouterVariantes(QVBoxLayout* l, const QJsonObject& reponse);
  void _choisirSecteur(const QString& choix);
  void relireVus();

  void _preparerVoix();
  void _micro();
  QCoro::Task<> _ecouterParLeServeur();
  QCoro::Task<> _arreterEtTranscrire();
  void _demanderReponse(const QString& question);
  // The question is taken by value so that the coroutine keeps its own copy; a reference could
  // dangle after the first suspension, once the caller's string is gone.
  QCoro::Task<> envoyerDemandeReponse(QString question);

  // Returning true stops the event before the watched object gets it; returning false lets it
  // through.
  bool eventFilter(QObject* objet, QEvent* evenement) override;
  void changeEvent(QEvent* evenement) override;

  QString _secteurVue;
  QList<_Lecon> _lecons;
  QList<QJsonObject> _categories;
  quint64 _versionLecons = 0;
  bool _charge = false;
  bool _vide = false;
  quint64 _generationChargement = 0;
  QString _requete;
  QStringList _vus;
  bool _aLeFocus = false;
  bool _redessinPrevu = false;

  std::optional<QString> _exemple;
  QStringList _fileExemples;
  // Starts at the largest 64-bit value, 18446744073709551615, whereas _versionLecons starts at 0,
  // so the two differ in a new widget.
  quint64 _sourceExemples = ~quint64(0);
  QStringList _exemples;

  bool _voixPrete = false;
  bool _ecoute = false;
  bool _transcription = false;
  // Owned here, not through a Qt parent: resetting or replacing the pointer destroys the recorder
  // at once.
  std::unique_ptr<EnregistreurVoix> _enregistreur;

  std::optional<QJsonObject> _reponse;
  bool _attenteReponse = false;
  QString _secteurChoisi;
  bool _choixSecteur = false;
  QString _derniereQuestion;
  QString _questionAttendue;
  quint64 _generationReponse = 0;

  Minuterie* _minuterieExemples = nullptr;
  Minuterie* _minuterieRecherche = nullptr;
  Minuterie* _minuterieEcoute = nullptr;
  Minuterie* _minuterieReponse = nullptr;

  QStackedWidget* _pile = nullptr;
  QWidget* _pageChargement = nullptr;
  QWidget* _pageListe = nullptr;
  QWidget* _pageVide = nullptr;
  QWidget* _corps = nullptr;
  QLineEdit* _saisie = nullptr;
  QToolButton* _effacer = nullptr;
  QToolButton* _voix = nullptr;
};

// Pushes the page "Guide sur l'utilisation" with the guide of the sector; ends when it is closed.
QCoro::Task<> ouvrirGuideMeruva(QWidget* context, QString secteur);
