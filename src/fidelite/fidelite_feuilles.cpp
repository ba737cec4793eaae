/*
 * Builds the sheets that show a loyalty account's history, open an account, correct it, set its
 * secret code or credit bought points. The four forms share one path: the confirm button launches
 * a coroutine, which marks the sheet busy and passes the service's task to demandeFeuille(). A
 * refusal frees the sheet and is reported through RetourFormulaire, while a success goes to
 * reussiteFeuille(), which closes the sheet before it reports and refreshes. `_occupe` keeps a
 * second request from starting and Annuler from closing the sheet in the meantime. The history has
 * no form: it loads on its first show and is resized by dragging its handle.
 */
#include "fidelite/fidelite_feuilles.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>

#include "core/formats_date.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/taches.h"
#include "fidelite/elements_fidelite.h"
#include "fidelite/fidelite_parrain_picker.h"
#include "fidelite/fidelite_repartition.h"
#include "fidelite/fidelite_service.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"

namespace ef = elementsFidelite;

void RetourFormulaire::echec(const QString& message) const { ef::resultat(ecran, message, false); }

// With the screen gone there is nobody to tell and nothing to refresh, so both steps are skipped.
// `apresSucces` may be left empty.
void RetourFormulaire::succes(const QString& message) const {
  if (!ecran) return;
  ef::resultat(ecran, message, true);
  if (apresSucces) apresSucces();
}

namespace {
// The sum paid for bought points: a payment, so zero buys nothing either.
lecteurNombre::MontantSaisi versementFeuille(const QString& texte) {
  // Starts from the default amount rules and tightens one of them, so a typed zero comes back as a
  // refusal with its reason instead of a valid amount.
  lecteurNombre::ReglesMontant paiement;
  paiement.nonNul = true;
  return lecteurNombre::montant(texte, QStringLiteral("Montant versé"), paiement);
}

QString erreurLocaleFeuille(const std::exception& e) {
  return QStringLiteral("Erreur locale : ") + QString::fromUtf8(e.what());
}

// The sheet's column inside a scroll area, so it still fits over a short window.
QVBoxLayout* colonneDefilanteFeuille(QDialog* feuille) {
  auto* racine = disposition::colonne(feuille, {});
  QVBoxLayout* col = nullptr;
  racine->addWidget(ef::defilement(&col, QMargins(20, 16, 20, 16), 10));
  return col;
}

// Adds a label and its field to the column and returns the field. The label is also the accessible
// name and is tied to the field as its buddy, while `nom` is the object name by which the field
// can be found.
QLineEdit* champTexteFeuille(QVBoxLayout* col, const QString& libelle, const QString& nom,
                             const QString& texte = {}) {
  auto* l = libelle::enveloppe(libelle);
  auto* c = new QLineEdit(texte);
  c->setObjectName(nom);
  c->setAccessibleName(libelle);
  c->setMinimumHeight(40);
  l->setBuddy(c);
  col->addWidget(l);
  col->addWidget(c);
  return c;
}

// Annuler does nothing while a request runs: the sheet stays to show its answer.
QPushButton* boutonAnnulerFeuille(QDialog* feuille, const bool& occupe) {
  auto* b = bouton::simple(QStringLiteral("Annuler"), nullptr, {}, QStringLiteral("annuler"));
  // `occupe` is captured by reference so the click sees its value at that moment, not the one at
  // construction. It must therefore be a member of the sheet: with the sheet as context object,
  // the connection ends with it and the reference is not used afterwards.
  QObject::connect(b, &QPushButton::clicked, feuille, [feuille, &occupe] {
    if (!occupe) feuille->reject();
  });
  return b;
}

QHBoxLayout* rangeeBoutonsFeuille(QPushButton* annuler, QPushButton* valider) {
  auto* r = new QHBoxLayout;
  annuler->setProperty("role", "discret");
  // In a QDialog push buttons are auto-default, so Enter in a field could press one of them; this
  // is switched off for both.
  annuler->setAutoDefault(false);
  valider->setProperty("role", "primaire");
  valider->setAutoDefault(false);
  r->addWidget(annuler);
  r->addStretch();
  r->addWidget(valider);
  return r;
}

// The second sponsor is not chosen but derived: it is the sponsor of the chosen sponsor. If A is
// picked and A was brought by B, the note is `debut` followed by B's name; if A has no sponsor, it
// says there will be no second one.
QString noteParrain2Feuille(const CompteFidelite& parrain, const QString& debut) {
  return parrain.parrainIu.isEmpty()
             ? QStringLiteral("Ce parrain n'a pas lui-même de parrain : il n'y aura pas de parrain 2.")
             : debut + parrain.parrainNom;
}

// The sponsor's title, the button that opens the picker and, under it, the note on the second sponsor.
QPushButton* boutonParrainFeuille(QVBoxLayout* col, const QString& titre, QLabel** noteParrain2) {
  // The button starts without text. The caller has to fill it, and set the note's visibility, once
  // both widgets exist.
  col->addWidget(libelle::enveloppe(titre));
  auto* b = new QPushButton;
  b->setObjectName(QStringLiteral("boutonParrain"));
  b->setProperty("role", "secondaire");
  b->setAutoDefault(false);
  b->setMinimumHeight(40);
  col->addWidget(b);
  *noteParrain2 = libelle::enveloppe(QString(), nullptr, "petit");
  (*noteParrain2)->setObjectName(QStringLiteral("noteParrain2"));
  col->addWidget(*noteParrain2);
  return b;
}

// The picker's answer: a refusal is shown on the screen under the sheet, a pick or "no sponsor" taken.
void prendreChoixFeuille(const ChoixParrain& choix, const RetourFormulaire& retour,
                         const std::function<void()>& prendre) {
  // The refusal is tested first and leaves the current choice as it was. An answer with none of
  // the three set, neither refusal, account nor "no sponsor", changes nothing either.
  if (choix.refus)
    retour.echec(*choix.refus);
  else if (choix.compte || choix.aucunParrain)
    prendre();
}

// A sheet's request, its thrown error read as a refusal. Empty when the sheet was closed meanwhile or
// the request was refused; a refusal frees the sheet and is shown on the screen under it.
template <class Resultat, class Feuille>
QCoro::Task<std::optional<Resultat>> demandeFeuille(Feuille* feuille, RetourFormulaire retour,
                                                    void (Feuille::*occupe)(bool),
                                                    QCoro::Task<Resultat> requete) {
  // The sheet is watched through a QPointer because it may be deleted during the wait. `retour` is
  // taken by value for the same reason: the copy in the coroutine frame remains usable when the
  // sheet's own member is gone.
  QPointer<QDialog> garde(feuille);
  // Declared outside the try so that an exception can be written into the same `message` a refusal
  // uses; one test below then covers both. `Resultat` must therefore be default-constructible and
  // have an optional `message`.
  Resultat r;
  try {
    r = co_await std::move(requete);
  } catch (const std::exception& e) {
    r.message = erreurLocaleFeuille(e);
  }
  // Both tests are needed: a dialog that was closed is hidden at once but may still exist. In
  // either case the answer is dropped without a message, and the sheet's busy state is left alone.
  if (!garde || !garde->isVisible()) co_return std::nullopt;
  if (r.message) {
    (feuille->*occupe)(false);
    retour.echec(*r.message);
    co_return std::nullopt;
  }
  // On success the sheet is still busy. The caller either closes it or chains another request,
  // with no moment between the two when the buttons respond.
  co_return r;
}

// The form is done: it closes, then the screen under it shows the result (the sheet may be gone by then).
void reussiteFeuille(QDialog* feuille, RetourFormulaire retour, const QString& message) {
  // `retour` is a copy, so it can still be used if closing the sheet destroys the member it came
  // from.
  feuille->accept();
  retour.succes(message);
}
}  // namespace

// ---------------------------------------------------------------- history

FeuilleHistorique::FeuilleHistorique(QWidget* parent, CompteFidelite compte)
    : QDialog(parent), _compte(std::move(compte)) {
  ef::preparerFeuille(this, QStringLiteral("feuilleHistorique"));
  setWindowTitle(_compte.client);
  auto* col = disposition::colonne(this, {20, 8, 20, 12}, 6);
  _poignee = new QWidget;
  _poignee->setObjectName(QStringLiteral("poigneeHistorique"));
  _poignee->setFixedHeight(18);
  _poignee->setCursor(Qt::SizeVerCursor);
  // The drag is handled in eventFilter(), which spares a widget class for the handle.
  _poignee->installEventFilter(this);
  auto* lignePoignee = disposition::ligne(_poignee, {0, 6, 0, 6});
  auto* barrette = new QLabel;
  barrette->setProperty("role", "poignee");
  barrette->setFixedSize(40, 5);
  // The small bar covers part of the handle; letting the mouse through it makes a press on the bar
  // start a drag like a press beside it.
  barrette->setAttribute(Qt::WA_TransparentForMouseEvents);
  lignePoignee->addWidget(barrette, 0, Qt::AlignCenter);
  col->addWidget(_poignee);

  auto* nom = libelle::enveloppe(_compte.client, nullptr, "titre");
  nom->setObjectName(QStringLiteral("nomHistorique"));
  col->addWidget(nom);
  const bool tel = !_compte.telephone.trimmed().isEmpty();
  auto* identite = libelle::enveloppe(tel ? _compte.telephone + QStringLiteral(" · numéro ") + _compte.numero
                                          : QStringLiteral("Numéro ") + _compte.numero,
                                      nullptr, "discret");
  identite->setObjectName(QStringLiteral("identiteHistorique"));
  col->addWidget(identite);
  auto* parrainage = new QHBoxLayout;
  parrainage->addWidget(
      ef::pictogramme(_compte.aUnParrain() ? QStringLiteral("arbre") : QStringLiteral("sans"), 16, false));
  auto* libParrain = libelle::enveloppe(_compte.libelleParrainage());
  libParrain->setObjectName(QStringLiteral("parrainageHistorique"));
  parrainage->addWidget(libParrain, 1);
  col->addLayout(parrainage);
  if (!_compte.aUnCode) {
    auto* sansCode = libelle::enveloppe(QStringLiteral("Aucun code secret posé"), nullptr, "attention");
    sansCode->setObjectName(QStringLiteral("sansCodeHistorique"));
    col->addWidget(sansCode);
  }

  _zone = ef::pileAttente();
  QScrollArea* defile = ef::defilement(&_contenu, QMargins(0, 8, 0, 16), 6);
  // pileAttente() already holds page 0, so the scroll area becomes page 1, the one montrer()
  // selects when the data is in.
  _zone->addWidget(defile);
  col->addWidget(_zone, 1);
  clavier::retour(this);
}

// Loading starts at the first show, so building the sheet sends no request. A dialog can receive
// further show events, and `_lance` keeps those from loading again.
void FeuilleHistorique::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (_lance) return;
  _lance = true;
  lancerTache(charger(), QStringLiteral("Historique du client"));
}

// Turns press, move and release on the handle into a new height for the sheet. Events of other
// objects, and moves without a press, go on to QDialog.
bool FeuilleHistorique::eventFilter(QObject* o, QEvent* e) {
  if (o != _poignee) return QDialog::eventFilter(o, e);
  QWidget* fenetre = parentWidget() ? parentWidget()->window() : nullptr;
  if (e->type() == QEvent::MouseButtonPress) {
    // Positions are global because the sheet moves under the pointer as it is resized, which would
    // shift local coordinates. Start position and start height are both kept, so each move is
    // computed from the press and rounding does not add up.
    _debutGlisse = static_cast<QMouseEvent*>(e)->globalPosition().toPoint().y();
    _hauteurDebut = height();
    return true;
  }
  if (e->type() == QEvent::MouseMove && _debutGlisse >= 0 && fenetre) {
    const int dy = static_cast<QMouseEvent*>(e)->globalPosition().toPoint().y() - _debutGlisse;
    // Dragging down gives a positive `dy` and a lower sheet, held between 45 % and the full height
    // of the window. In a window 1000 high with a sheet of 850, pulling down 200 gives 650 and the
    // ratio 0.65; pulling down 500 would give 350 and is held at 450.
    const int h = std::clamp(_hauteurDebut - dy, int(fenetre->height() * 0.45), fenetre->height());
    ef::placerEnBas(this, parentWidget(), double(h) / fenetre->height());
    return true;
  }
  if (e->type() == QEvent::MouseButtonRelease) {
    // A negative start means that no drag is running, so later moves over the handle no longer
    // resize the sheet.
    _debutGlisse = -1;
    return true;
  }
  return QDialog::eventFilter(o, e);
}

// Fetches the history and hands it to montrer(), which also ends the waiting state. A failed
// request passes an empty map, so that state ends in this case too.
QCoro::Task<> FeuilleHistorique::charger() {
  QPointer<FeuilleHistorique> self(this);
  QVariantMap h;
  try {
    h = co_await FideliteService::historiqueCompte(_compte);
  } catch (const std::exception&) {
    h.clear();  // shown as no purchase and no movement rather than an endless ring
  }
  if (!self) co_return;
  montrer(h);
}

// Turns the role stored on a movement into words, with the name of the source client when there is
// one: PARRAIN with source X reads "Comme parrain direct de X", without a source just "Comme
// parrain direct". A role not listed gives an empty string, and ligne() then leaves out the second
// line.
QString FeuilleHistorique::libelleRole(const QString& role, const QString& source) {
  if (role == QStringLiteral("ACHETEUR")) return QStringLiteral("Son achat");
  if (role == QStringLiteral("PARRAIN"))
    return source.isEmpty() ? QStringLiteral("Comme parrain direct")
                            : QStringLiteral("Comme parrain direct de ") + source;
  if (role == QStringLiteral("PARRAIN2"))
    return source.isEmpty() ? QStringLiteral("Comme parrain 2")
                            : QStringLiteral("Comme parrain 2 de ") + source;
  if (role == QStringLiteral("MONNAIE")) return QStringLiteral("Monnaie gardée en points");
  if (role == QStringLiteral("ENTREPRISE")) return QStringLiteral("Part non distribuée");
  if (role == QStringLiteral("ACHAT")) return QStringLiteral("Points achetés");
  return {};
}

QWidget* FeuilleHistorique::ligne(const QString& premiere, const QString& montant, const QString& seconde,
                                  bool rouge) {
  auto* w = new QWidget;
  w->setObjectName(QStringLiteral("ligneHisto"));
  auto* r = disposition::ligne(w, {0, 4, 0, 4});
  auto* gauche = disposition::colonne(2);
  auto* p = libelle::enveloppe(premiere);
  p->setObjectName(QStringLiteral("premiereLigne"));
  gauche->addWidget(p);
  if (!seconde.isEmpty()) {
    auto* s = libelle::enveloppe(seconde, nullptr, "petit");
    s->setObjectName(QStringLiteral("secondeLigne"));
    gauche->addWidget(s);
  }
  r->addLayout(gauche, 1);
  auto* m = libelle::enveloppe(montant, nullptr, rouge ? "erreur" : nullptr);
  m->setObjectName(QStringLiteral("montantLigne"));
  // The amount stays on one line; the text on the left takes the remaining width and wraps
  // instead.
  m->setWordWrap(false);
  m->setProperty("rouge", rouge);
  QFont f = m->font();
  f.setWeight(QFont::DemiBold);
  m->setFont(f);
  r->addWidget(m, 0, Qt::AlignTop);
  return w;
}

// Rebuilds the whole column from the two lists "achats" and "points". A missing key reads as an
// empty list, so the empty map from a failed load gives two titles with (0), each followed by its
// own "nothing" text.
void FeuilleHistorique::montrer(const QVariantMap& historique) {
  disposition::vider(_contenu);
  const QVariantList achats = historique.value(QStringLiteral("achats")).toList();
  const QVariantList points = historique.value(QStringLiteral("points")).toList();
  auto sousTitre = [this](const QString& titre, qsizetype n, const QString& nom) {
    auto* r = new QWidget;
    auto* l = disposition::ligne(r, {0, 4, 0, 0});
    auto* t = libelle::enveloppe(titre);
    police::gras(t);
    t->setWordWrap(false);
    auto* c = libelle::enveloppe(QStringLiteral("(%1)").arg(n), nullptr, "petit");
    c->setObjectName(nom);
    l->addWidget(t);
    l->addWidget(c);
    l->addStretch();
    _contenu->addWidget(r);
  };
  // The explanation under the title depends on the phone: with one, it says that invoices bearing
  // another number are left out; without one, it warns that a namesake's invoices can appear.
  const bool tel = !_compte.telephone.trimmed().isEmpty();
  sousTitre(QStringLiteral("Derniers achats"), achats.size(), QStringLiteral("compteAchats"));
  _contenu->addWidget(libelle::enveloppe(
      QStringLiteral(
          "Les factures enregistrées sous ce nom, les plus récentes d'abord, sans limite de date. ") +
          (tel ? QStringLiteral("Celles qui portent un autre téléphone que ") + _compte.telephone +
                     QStringLiteral(" sont écartées.")
               : QStringLiteral("Ce compte n'a pas de téléphone : si un autre client porte le même nom, ses "
                                "factures apparaissent ici aussi.")),
      nullptr, "petit"));
  // First line of a row, shared by purchases and movements: the readable date, the separator, then
  // the invoice. A null invoice is written as an empty string after the separator.
  auto tete = [](const QVariantMap& r) {
    const QVariant f = r.value(QStringLiteral("facture"));
    return formatsDate::jourLisible(r.value(QStringLiteral("date_operation"))) + QStringLiteral("  ·  ") +
           (f.isNull() ? QString() : f.toString());
  };
  if (achats.isEmpty()) {
    auto* v = libelle::enveloppe(QStringLiteral("Aucun achat enregistré sous ce nom."), nullptr, "discret");
    v->setObjectName(QStringLiteral("aucunAchat"));
    _contenu->addWidget(v);
  }
  for (const QVariant& a : achats) {
    const QVariantMap r = a.toMap();
    const QVariant devise = r.value(QStringLiteral("devise"));
    // A total or an article count that cannot be read as a number is shown as 0, so one bad row
    // does not keep the others from appearing.
    _contenu->addWidget(ligne(
        tete(r),
        montants::formatMontantDocument(lecteurNombre::valeur(r.value(QStringLiteral("total"))).value_or(0),
                                        devise.isNull() ? QString() : devise.toString()),
        montants::formatQuantiteFr(lecteurNombre::valeur(r.value(QStringLiteral("articles"))).value_or(0)) +
            QStringLiteral(" article(s)"),
        false));
  }
  _contenu->addSpacing(14);
  sousTitre(QStringLiteral("Mouvements de points"), points.size(), QStringLiteral("comptePoints"));
  if (points.isEmpty()) {
    auto* v = libelle::enveloppe(QStringLiteral("Aucun mouvement de points."), nullptr, "discret");
    v->setObjectName(QStringLiteral("aucunMouvement"));
    _contenu->addWidget(v);
  }
  for (const QVariant& p : points) {
    const QVariantMap r = p.toMap();
    // Only the exact type "Sortie" counts as points going out, with a minus sign and the red
    // style. Any other value is shown with a plus sign.
    const bool sortie = r.value(QStringLiteral("type")).toString() == QStringLiteral("Sortie");
    _contenu->addWidget(ligne(
        tete(r),
        (sortie ? QStringLiteral("- ") : QStringLiteral("+ ")) +
            montants::formatQuantiteFr(lecteurNombre::valeur(r.value(QStringLiteral("point"))).value_or(0)) +
            QStringLiteral(" pt"),
        libelleRole(r.value(QStringLiteral("role")).toString(),
                    r.value(QStringLiteral("source_nom")).toString()),
        sortie));
  }
  _contenu->addStretch();
  // Done last, when the column is complete, so the list replaces the waiting page in one step.
  _chargement = false;
  _zone->setCurrentIndex(1);
}

// ---------------------------------------------------------------- new account

FeuilleNouveauCompte::FeuilleNouveauCompte(QWidget* parent, RetourFormulaire retour)
    : QDialog(parent), _retour(std::move(retour)) {
  ef::preparerFeuille(this, QStringLiteral("feuilleNouveauCompte"));
  setWindowTitle(QStringLiteral("Nouveau compte de fidélité"));
  QVBoxLayout* col = colonneDefilanteFeuille(this);
  col->addWidget(libelle::enveloppe(QStringLiteral("Nouveau compte de fidélité"), nullptr, "titre"));
  _nom = champTexteFeuille(col, QStringLiteral("Nom complet du client"), QStringLiteral("nomClient"));
  _nom->setInputMethodHints(Qt::ImhNoPredictiveText);
  _telephone = champTexteFeuille(col, QStringLiteral("Numéro de téléphone (obligatoire)"),
                                 QStringLiteral("telephoneClient"));
  _telephone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  col->addWidget(libelle::enveloppe(
      QStringLiteral(
          "C'est lui qui retrouve le compte à la caisse, qui distingue deux clients du même nom, et "
          "qui sert à vérifier l'identité avant de remplacer un code secret."),
      nullptr, "petit"));
  _parrain = boutonParrainFeuille(col, QStringLiteral("Parrain direct"), &_noteParrain2);
  auto* note = libelle::enveloppe(
      QStringLiteral(
          "Tendez l'appareil au client : le code secret se saisit à l'abri du regard du vendeur. Il "
          "sera demandé pour utiliser les points, et personne ne pourra le relire ensuite."),
      nullptr, "avertissement");
  col->addWidget(note);
  col->addWidget(ef::champCode(&_code, QStringLiteral("Code secret"), QStringLiteral("codeSecret")));
  col->addWidget(ef::champCode(&_confirmation, QStringLiteral("Confirmer le code secret"),
                               QStringLiteral("confirmationCode")));
  col->addStretch();
  // Passes the member itself, since the button keeps a reference to it.
  _annuler = boutonAnnulerFeuille(this, _occupe);
  _ouvrir = new BoutonOccupe(QStringLiteral("Ouvrir le compte"));
  _ouvrir->setObjectName(QStringLiteral("ouvrirCompte"));
  col->addLayout(rangeeBoutonsFeuille(_annuler, _ouvrir));
  // Gives the sponsor button its first text and hides the note. It has to come after both were
  // created by boutonParrainFeuille().
  prendre(std::nullopt);

  connect(_ouvrir, &QPushButton::clicked, this, [this] {
    if (!_occupe) lancerTache(ouvrir(), QStringLiteral("Ouverture d'un compte de fidélité"));
  });
  connect(_parrain, &QPushButton::clicked, this,
          [this] { lancerTache(choisirParrain(), QStringLiteral("Parrain du nouveau compte")); });
  clavier::retour(this);
  clavier::premierFocus(this, _nom);
}

// Keeps the choice and redraws the button and the note from it. nullopt stands for an account
// without a sponsor, and is also the state in which the sheet opens.
void FeuilleNouveauCompte::prendre(const std::optional<CompteFidelite>& parrain) {
  _choisi = parrain;
  _parrain->setText(_choisi ? _choisi->libelle() : QStringLiteral("Aucun (client non parrainé)"));
  _noteParrain2->setVisible(_choisi.has_value());
  if (_choisi)
    _noteParrain2->setText(
        noteParrain2Feuille(*_choisi, QStringLiteral("Parrain 2 désigné automatiquement : ")));
}

QCoro::Task<> FeuilleNouveauCompte::choisirParrain() {
  QPointer<FeuilleNouveauCompte> self(this);
  // The leading :: reaches the free function of the picker; without it the name would resolve to
  // this method.
  const ChoixParrain choix = co_await ::choisirParrain(this);
  // Capturing by reference is fine here because prendreChoixFeuille() calls the lambda before it
  // returns and does not store it.
  if (self) prendreChoixFeuille(choix, _retour, [&] { prendre(choix.compte); });
}

// The text fields stay editable during a request. ouvrir() has read their contents by then, so
// typing meanwhile does not alter what was sent.
void FeuilleNouveauCompte::setOccupe(bool occupe) {
  _occupe = occupe;
  _annuler->setEnabled(!occupe);
  _parrain->setEnabled(!occupe);
  _ouvrir->setOccupe(occupe);
}

// The code and its confirmation both go to the service, and what it refuses comes back as a
// message with the sheet still filled in.
QCoro::Task<> FeuilleNouveauCompte::ouvrir() {
  setOccupe(true);
  const auto r =
      co_await demandeFeuille(this, _retour, &FeuilleNouveauCompte::setOccupe,
                              FideliteService::creerCompte(_code->text(), _confirmation->text(), _nom->text(),
                                                           _choisi, _telephone->text()));
  // Nothing to undo here: after a refusal demandeFeuille() has already released the sheet and
  // shown the reason.
  if (!r) co_return;
  reussiteFeuille(this, _retour,
                  QStringLiteral("Compte ouvert. Numéro ") + (r->compte ? r->compte->numero : QString()) +
                      QLatin1Char('.'));
}

// ---------------------------------------------------------------- correction

DialogueCorrection::DialogueCorrection(QWidget* parent, CompteFidelite compte, RetourFormulaire retour)
    : QDialog(parent), _compte(std::move(compte)), _retour(std::move(retour)) {
  setObjectName(QStringLiteral("dialogueCorrection"));
  setWindowTitle(QStringLiteral("Corriger le compte"));
  setModal(true);
  setMinimumWidth(420);
  auto* racine = disposition::colonne(this, {20, 16, 20, 14});
  racine->addWidget(libelle::enveloppe(QStringLiteral("Corriger le compte"), nullptr, "titre"));
  QVBoxLayout* col = nullptr;
  racine->addWidget(ef::defilement(&col, QMargins(0, 0, 0, 0), 8), 1);
  _nom = champTexteFeuille(col, QStringLiteral("Nom complet"), QStringLiteral("nomClient"), _compte.client);
  _telephone = champTexteFeuille(col, QStringLiteral("Téléphone"), QStringLiteral("telephoneClient"),
                                 _compte.telephone);
  _telephone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  _parrain = boutonParrainFeuille(col, QStringLiteral("Parrain"), &_noteParrain2);
  col->addWidget(libelle::enveloppe(
      QStringLiteral("Le numéro ") + _compte.numero +
          QStringLiteral(" ne change pas. Un parrain désigné aujourd'hui touche à partir "
                         "d'aujourd'hui : les points déjà distribués gardent le nom de "
                         "celui qui les a reçus, sinon plus personne ne pourrait justifier "
                         "un relevé."),
      nullptr, "petit"));
  col->addStretch();
  _annuler = boutonAnnulerFeuille(this, _occupe);
  _enregistrer = bouton::simple(QStringLiteral("Enregistrer"), nullptr, {}, QStringLiteral("enregistrer"));
  racine->addLayout(rangeeBoutonsFeuille(_annuler, _enregistrer));
  // Fills the sponsor button for the first time, so it must follow the creation of the button and
  // its note.
  afficherParrain();

  connect(_enregistrer, &QPushButton::clicked, this, [this] {
    if (!_occupe) lancerTache(enregistrer(), QStringLiteral("Correction d'un compte de fidélité"));
  });
  connect(_parrain, &QPushButton::clicked, this,
          [this] { lancerTache(choisirParrain(), QStringLiteral("Parrain d'un compte corrigé")); });
  clavier::retour(this);
  clavier::premierFocus(this, _nom);
}

// There are three states, tested in this order: a sponsor picked in this dialog, the explicit
// choice of none, and no choice yet, which shows the sponsor the account already has. The note on
// the second sponsor appears for a fresh pick only.
void DialogueCorrection::afficherParrain() {
  QString texte;
  if (_choisi)
    texte = _choisi->libelle();
  else if (_aucun)
    texte = QStringLiteral("Aucun parrain");
  else
    texte = _compte.aUnParrain() ? _compte.parrainNom : QStringLiteral("Aucun parrain");
  _parrain->setToolTip(texte);
  // A long name would widen the button and the dialog with it, so the text is cut at 340 pixels.
  // The tooltip and the accessible name keep it whole.
  _parrain->setText(_parrain->fontMetrics().elidedText(texte, Qt::ElideRight, 340));
  _parrain->setAccessibleName(texte);
  _noteParrain2->setVisible(_choisi.has_value());
  if (_choisi) _noteParrain2->setText(noteParrain2Feuille(*_choisi, QStringLiteral("Parrain 2 : ")));
}

// Both values are set together, so a new answer replaces the previous one completely: choosing
// "none" after a pick clears the pick.
void DialogueCorrection::prendre(const std::optional<CompteFidelite>& parrain, bool aucun) {
  _choisi = parrain;
  _aucun = aucun;
  afficherParrain();
}

QCoro::Task<> DialogueCorrection::choisirParrain() {
  QPointer<DialogueCorrection> self(this);
  // Unlike the new-account sheet, this one gives the picker the account's own `iu` and a title
  // naming the client.
  const ChoixParrain choix =
      co_await ::choisirParrain(this, _compte.iu, QStringLiteral("Parrain de ") + _compte.client);
  if (self) prendreChoixFeuille(choix, _retour, [&] { prendre(choix.compte, choix.aucunParrain); });
}

void DialogueCorrection::setOccupe(bool occupe) {
  _occupe = occupe;
  _parrain->setEnabled(!occupe);
  _annuler->setEnabled(!occupe);
  _enregistrer->setEnabled(!occupe);
}

// Sends up to two requests in a fixed order: name and phone first, then the sponsor if the user
// decided on one. The success message waits for the last of them.
QCoro::Task<> DialogueCorrection::enregistrer() {
  setOccupe(true);
  const auto r =
      co_await demandeFeuille(this, _retour, &DialogueCorrection::setOccupe,
                              FideliteService::modifierCompte(_compte, _nom->text(), _telephone->text()));
  if (!r) co_return;
  // The account returned by the first request replaces the copy held here, so the sponsor request,
  // or another press after a refusal, works from the saved state and not from the one the dialog
  // was opened with.
  if (r->compte) _compte = *r->compte;
  // When the picker gave no decision, the sponsor is left untouched. With `_aucun` set, `_choisi`
  // is empty, and this empty value is what asks for the sponsor's removal.
  if (_choisi || _aucun) {
    // The dialog is still busy from the first request, which frees it only on a refusal, so
    // setOccupe(true) is not repeated.
    const auto p = co_await demandeFeuille(this, _retour, &DialogueCorrection::setOccupe,
                                           FideliteService::changerParrain(_compte, _choisi));
    if (!p) co_return;
  }
  reussiteFeuille(this, _retour, QStringLiteral("Compte corrigé."));
}

// ---------------------------------------------------------------- secret code

FeuilleCode::FeuilleCode(QWidget* parent, CompteFidelite compte, RetourFormulaire retour)
    : QDialog(parent),
      _compte(std::move(compte)),
      _retour(std::move(retour)),
      _premier(!_compte.aUnCode),
      _telephoneAttendu(_compte.telephone.trimmed()) {
  ef::preparerFeuille(this, QStringLiteral("feuilleCode"));
  // The sheet serves two purposes, decided once in the constructor from `aUnCode`: setting a first
  // code or replacing one. Title, explanation and field labels follow from that.
  const QString titre =
      (_premier ? QStringLiteral("Poser le code de ") : QStringLiteral("Réinitialiser le code de ")) +
      _compte.client;
  setWindowTitle(titre);
  QVBoxLayout* col = colonneDefilanteFeuille(this);
  col->addWidget(libelle::enveloppe(titre, nullptr, "titre"));
  QString explication;
  if (_premier)
    explication = QStringLiteral(
        "Ce compte n'a pas encore de code. Tendez l'appareil au client : lui seul doit le connaître, et "
        "personne "
        "ne pourra le relire ensuite.");
  else if (!_telephoneAttendu.isEmpty())
    explication = QStringLiteral(
        "Demandez au client son numéro de téléphone et saisissez-le : il doit correspondre à celui du "
        "compte.");
  else
    explication =
        QStringLiteral(
            "Ce compte n'a pas de téléphone enregistré. Vérifiez l'identité du client par son numéro de "
            "compte : ") +
        _compte.numero + QLatin1Char('.');
  auto* expl = libelle::enveloppe(explication, nullptr, "discret");
  expl->setObjectName(QStringLiteral("explicationCode"));
  col->addWidget(expl);
  // The phone field exists only when a code is replaced and the account has a phone. In the other
  // cases `_telephone` stays null, which the choice of the first focus and the test in remplacer()
  // both take into account.
  if (!_premier && !_telephoneAttendu.isEmpty()) {
    _telephone = champTexteFeuille(col, QStringLiteral("Téléphone annoncé par le client"),
                                   QStringLiteral("telephoneAnnonce"));
    _telephone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  }
  if (!_premier)
    col->addWidget(
        libelle::enveloppe(QStringLiteral("Tendez ensuite l'appareil au client pour le nouveau code.")));
  col->addWidget(
      ef::champCode(&_code, _premier ? QStringLiteral("Code secret") : QStringLiteral("Nouveau code secret"),
                    QStringLiteral("codeSecret")));
  col->addWidget(ef::champCode(
      &_confirmation,
      _premier ? QStringLiteral("Confirmer le code") : QStringLiteral("Confirmer le nouveau code"),
      QStringLiteral("confirmationCode")));
  col->addStretch();
  _annuler = boutonAnnulerFeuille(this, _occupe);
  _valider = new BoutonOccupe(QStringLiteral("Remplacer le code"));
  _valider->setObjectName(QStringLiteral("remplacerCode"));
  col->addLayout(rangeeBoutonsFeuille(_annuler, _valider));
  connect(_valider, &QPushButton::clicked, this, [this] {
    if (!_occupe) lancerTache(remplacer(), QStringLiteral("Code secret de fidélité"));
  });
  clavier::retour(this);
  clavier::premierFocus(this, _telephone ? _telephone : _code);
}

void FeuilleCode::setOccupe(bool occupe) {
  _occupe = occupe;
  _annuler->setEnabled(!occupe);
  _valider->setOccupe(occupe);
}

QCoro::Task<> FeuilleCode::remplacer() {
  // The first two conditions repeat those under which the field was created, so `_telephone` is
  // not read when it does not exist. Only spaces at the ends are ignored: "12 34" and "1234" do
  // not match.
  if (!_premier && !_telephoneAttendu.isEmpty() && _telephone->text().trimmed() != _telephoneAttendu) {
    _retour.echec(QStringLiteral("Le téléphone annoncé ne correspond pas à celui du compte."));
    // Leaves before setOccupe(true), so there is no busy state to release and the client's number
    // can be corrected at once.
    co_return;
  }
  setOccupe(true);
  const auto r = co_await demandeFeuille(
      this, _retour, &FeuilleCode::setOccupe,
      FideliteService::reinitialiserCode(_code->text(), _compte, _confirmation->text()));
  if (!r) co_return;
  reussiteFeuille(this, _retour, QStringLiteral("Code secret remplacé."));
}

// ---------------------------------------------------------------- bought points

const QStringList FeuilleAchatPoints::kModes = {QStringLiteral("Espèces"), QStringLiteral("Mobile money"),
                                                QStringLiteral("Virement"), QStringLiteral("Carte")};

FeuilleAchatPoints::FeuilleAchatPoints(QWidget* parent, CompteFidelite compte, double valeurPoint,
                                       QString devise, RetourFormulaire retour)
    : QDialog(parent),
      _compte(std::move(compte)),
      _retour(std::move(retour)),
      _valeur(valeurPoint),
      _devise(std::move(devise)) {
  ef::preparerFeuille(this, QStringLiteral("feuilleAchatPoints"));
  const QString titre = QStringLiteral("Acheter des points pour ") + _compte.client;
  setWindowTitle(titre);
  QVBoxLayout* col = colonneDefilanteFeuille(this);
  col->addWidget(libelle::enveloppe(titre, nullptr, "titre"));
  auto* taux = libelle::enveloppe(QStringLiteral("1 point = ") + montants::formatMontant(_valeur, _devise),
                                  nullptr, "discret");
  taux->setObjectName(QStringLiteral("tauxPoint"));
  col->addWidget(taux);
  _montant = champTexteFeuille(col, QStringLiteral("Montant versé (") + _devise + QLatin1Char(')'),
                               QStringLiteral("montantVerse"));
  _montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  col->addWidget(libelle::enveloppe(QStringLiteral("Payé en")));
  _mode = new QComboBox;
  _mode->setObjectName(QStringLiteral("modePaiement"));
  // The visible label is also the value crediter() sends as the payment mode, so rewording an
  // entry changes what the service receives.
  _mode->addItems(kModes);
  _mode->setMinimumHeight(40);
  col->addWidget(_mode);
  _apercu = libelle::enveloppe(QString(), nullptr, "encadre");
  _apercu->setObjectName(QStringLiteral("apercuPoints"));
  col->addWidget(_apercu);
  col->addWidget(libelle::enveloppe(
      QStringLiteral(
          "L'argent reçu est inscrit sur l'opération de points, avec son mode de paiement. Il n'est "
          "pas enregistré comme une vente : votre chiffre d'affaires ne bouge pas."),
      nullptr, "petit"));
  col->addStretch();
  _annuler = boutonAnnulerFeuille(this, _occupe);
  _crediter = new BoutonOccupe(QStringLiteral("Créditer"));
  _crediter->setObjectName(QStringLiteral("crediter"));
  col->addLayout(rangeeBoutonsFeuille(_annuler, _crediter));
  // Needs the preview label and the confirm button, hence its place after both. It sets the
  // invitation text and disables the button while the field is empty.
  redessiner();
  connect(_montant, &QLineEdit::textChanged, this, &FeuilleAchatPoints::redessiner);
  connect(_crediter, &QPushButton::clicked, this, [this] {
    // The points are checked again at the click, so a press that does not go by the button's
    // enabled state cannot send a payment worth no points.
    if (!_occupe && points() > 0) lancerTache(crediter(), QStringLiteral("Achat de points"));
  });
  clavier::retour(this);
  clavier::premierFocus(this, _montant);
}

// A refused or empty text counts as 0 here and the reason is lost; redessiner() reads the field
// itself to show it.
double FeuilleAchatPoints::montant() const { return versementFeuille(_montant->text()).valeur.value_or(0); }

// Worked out afresh from the field at each call, so the preview, the button and the click cannot
// disagree about the points.
double FeuilleAchatPoints::points() const { return RepartitionPoints::pointsPourArgent(montant(), _valeur); }

// Runs at each change of the amount and picks one of three texts: the reason for a refusal, the
// number of points, or the invitation. Typing "0" gives a refusal, because versementFeuille()
// demands an amount other than zero, while clearing the field brings the invitation back.
void FeuilleAchatPoints::redessiner() {
  const double p = points();
  const lecteurNombre::MontantSaisi lu = versementFeuille(_montant->text());
  // What was typed and refused says why; an empty field only invites.
  _apercu->setText(
      !lu && !_montant->text().trimmed().isEmpty() ? lu.refus
      : p > 0 ? QStringLiteral("Ce versement donne ") + montants::formatQuantiteFr(p) +
                    QStringLiteral(" point(s), qui s'ajoutent au solde de ") + _compte.client +
                    QStringLiteral(". Aucun parrain n'en touche de part : ce n'est pas une récompense "
                                   "d'achat.")
              : QStringLiteral("Saisissez le montant : les points apparaîtront ici avant que vous "
                               "validiez."));
  // During a request the button belongs to setOccupe(); enabling it here would undo the busy state
  // when someone types meanwhile.
  if (!_occupe) _crediter->setEnabled(p > 0);
}

void FeuilleAchatPoints::setOccupe(bool occupe) {
  _occupe = occupe;
  _annuler->setEnabled(!occupe);
  _crediter->setOccupe(occupe);
  // The amount may have been edited during the request, and redessiner() left the button alone at
  // that time, so its state is worked out again from the current text.
  if (!occupe) _crediter->setEnabled(points() > 0);
}

// Sends the amount paid, not the previewed points. The success message takes `r->points` from the
// answer, so it reports what the service says and not the sheet's own calculation.
QCoro::Task<> FeuilleAchatPoints::crediter() {
  setOccupe(true);
  const auto r =
      co_await demandeFeuille(this, _retour, &FeuilleAchatPoints::setOccupe,
                              FideliteService::acheterPoints(_compte, _mode->currentText(), montant()));
  if (!r) co_return;
  reussiteFeuille(this, _retour,
                  montants::formatQuantiteFr(r->points) + QStringLiteral(" point(s) crédités à ") +
                      _compte.client + QLatin1Char('.'));
}
