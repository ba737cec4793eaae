/*
 * Shows the lines of a pro-forma basket as cards with their total, then takes client, number and
 * currency on a sheet and saves them. The screen loads its lines once, redraws, and opens the
 * sheet from the Terminer button. The sheet gathers what was entered and hands it back to the
 * screen, which saves it and moves on to ImprimerProformaScreen. Both share three client fields,
 * which change parent whenever a sheet opens or closes. Loading, searching and saving are
 * coroutines, so after a wait the code checks that the screen still exists before touching it.
 */
#include "proforma/appercu_proforma.h"
#include "core/lecteur_nombre.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include "core/devises_entreprise.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/taches.h"
#include "proforma/appercu_panier.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace appercuProforma {
namespace {
// The number is just the current time as text, so two calls within the smallest unit the format
// shows give the same number.
QString numero() { return horloge::maintenant().toString(formatsDate::kHorodatageCourt); }

QWidget* carteLigne(const Row& l, QWidget* parent) {
  const QString nomProduit = enTexte::champ(l, "produit");
  const appercuPanier::CarteLigne c =
      appercuPanier::carteLigne(parent, QStringLiteral("ligneProforma"),
                                nomProduit.isEmpty() ? QStringLiteral("Sans nom") : nomProduit);
  // A missing or unreadable column counts as 0, so an incomplete line still gets a full card.
  const auto n = [&](const char* col) {
    return lecteurNombre::valeur(l.value(QLatin1String(col))).value_or(0);
  };
  const QString devise =
      totauxProforma::deviseLigne(enTexte::champ(l, "devise"), devisesEntreprise::deFirme());
  const auto montant = [&](double v) { return montants::formatMontant(v, devise); };
  c.grille->addWidget(
      libelle::simple(QStringLiteral("Quantité: ") + montants::formatQuantiteFr(n("qte")), c.carte), 0, 1,
      Qt::AlignRight);
  c.grille->addWidget(libelle::simple(QStringLiteral("Prix: ") + montant(n("pv")), c.carte, "discret"), 1, 0);
  c.grille->addWidget(libelle::simple(QStringLiteral("Remise: ") + montant(n("remise")), c.carte, "discret"),
                      1, 1, Qt::AlignRight);
  c.grille->addWidget(libelle::simple(QStringLiteral("TVA: ") + montant(n("tva")), c.carte, "discret"), 2, 0);
  // The total is computed by validationProforma from the whole line, not from the figures read
  // above for display.
  auto* total = libelle::simple(QStringLiteral("Total: ") + montant(validationProforma::totalLigne(l)),
                                c.carte, "succes");
  total->setObjectName(QStringLiteral("totalLigneProforma"));
  total->setFont(c.gras);
  c.grille->addWidget(total, 2, 1, Qt::AlignRight);
  return c.carte;
}

// open() returns at once, so the caller carries on while the box is showing; the box then deletes
// itself on closing. Plain text format keeps an error message containing angle brackets from being
// rendered as markup.
void dialogue(QWidget* parent, const QString& titre, const QString& texte) {
  auto* m = new QMessageBox(QMessageBox::NoIcon, titre, texte, QMessageBox::Ok, parent);
  m->setObjectName(QStringLiteral("dialogueProforma"));
  m->setTextFormat(Qt::PlainText);
  m->button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
  m->setAttribute(Qt::WA_DeleteOnClose);
  m->open();
}
}  // namespace
}  // namespace appercuProforma

// ---------------------------------------------------------------------------------------------
// Sheet

FeuilleValidationProforma::FeuilleValidationProforma(AppercuProformaVentes* ecran, QLineEdit* nom,
                                                     QLineEdit* tel, QPlainTextEdit* detail)
    : FeuilleBon(ecran, QStringLiteral("feuilleValidationProforma"), 620), _ecran(ecran) {
  QWidget* contenu = this->contenu();
  QVBoxLayout* col = colonne();
  col->addWidget(libelle::simple(QStringLiteral("Nom du client"), contenu));
  // The name, telephone and detail fields are borrowed from the screen, not created here.
  // setParent hides a widget, which is why montrerFenetre shows the three again once the sheet is
  // built.
  nom->setParent(contenu);
  col->addWidget(nom);
  _suggestions = new QListWidget(contenu);
  _suggestions->setObjectName(QStringLiteral("suggestionsProforma"));
  _suggestions->setMaximumHeight(200);
  _suggestions->hide();
  col->addWidget(_suggestions);
  col->addWidget(libelle::simple(QStringLiteral("Téléphone"), contenu));
  tel->setParent(contenu);
  col->addWidget(tel);
  col->addWidget(libelle::simple(QStringLiteral("Détail Supplémentaire"), contenu));
  detail->setParent(contenu);
  col->addWidget(detail);
  col->addWidget(libelle::simple(QStringLiteral("Numéro de facture"), contenu));
  auto* ln = new QHBoxLayout;
  _numero = new QLineEdit(appercuProforma::numero(), contenu);
  _numero->setObjectName(QStringLiteral("numeroProforma"));
  ln->addWidget(_numero, 1);
  auto* renouveler = bouton::outil(QStringLiteral("⟳"), QStringLiteral("Nouveau numéro"), contenu,
                                   QStringLiteral("renouvelerNumeroProforma"));
  // Replaces whatever was typed in the number field with a fresh time.
  connect(renouveler, &QToolButton::clicked, this, [this] { _numero->setText(appercuProforma::numero()); });
  ln->addWidget(renouveler);
  col->addLayout(ln);
  col->addWidget(libelle::simple(QStringLiteral("Devise"), contenu));
  _devise = new QComboBox(contenu);
  _devise->setObjectName(QStringLiteral("deviseProforma"));
  // Only a currency every line converts into: the document writes all its amounts in it.
  QStringList devisesLignes;
  for (const auto& [devise, sommes] : validationProforma::_calculateTotalGeneral(ecran->lignes()).parDevise)
    devisesLignes << devise;
  const QStringList offertes = totauxProforma::devisesOffertes(devisesLignes);
  // The label is what the user reads and the code is the item's data, which the total and the save
  // use. The order here is the order in the list, and a code absent from offertes is skipped.
  for (const auto& [code, libelle] :
       {std::pair{"FC", "Francs Congolais (FC)"}, std::pair{"USD", "Dollars américains (USD)"},
        std::pair{"EURO", "Euros (EURO)"}, std::pair{"FCFA", "Francs CFA (FCFA)"}})
    if (offertes.contains(QString::fromUtf8(code)))
      _devise->addItem(QString::fromUtf8(libelle), QString::fromUtf8(code));
  // When no single currency is on offer, one disabled entry stands in the box. Its data is
  // QString(), and that value goes to both the total and the save, in place of a currency code.
  if (_devise->count() == 0) {
    _devise->addItem(QStringLiteral("Totaux par devise"), QString());
    _devise->setEnabled(false);
  }
  col->addWidget(_devise);
  _total = libelle::simple(QString(), contenu, "sous-titre");
  _total->setObjectName(QStringLiteral("totalDeviseProforma"));
  col->addWidget(_total);
  // Recomputes from the screen's lines on each change of currency. The box selected its first
  // entry before the signal was connected, so the direct call below is needed to fill the label
  // the first time.
  const auto montrerTotal = [this] {
    _total->setText(QStringLiteral("Total: ") +
                    totauxProforma::ttcTexte(validationProforma::_calculateTotalGeneral(
                        _ecran->lignes(), _devise->currentData().toString())));
  };
  connect(_devise, &QComboBox::currentIndexChanged, this, montrerTotal);
  montrerTotal();
  col->addSpacing(10);
  _enregistrer = bouton(QStringLiteral("Enregistrer"), QStringLiteral("enregistrerProforma"), "succes");

  // toMap gives a copy of the client's row. That matters because choosing a client empties the
  // list, which deletes the clicked item.
  connect(_suggestions, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* it) { _ecran->selectionnerClient(it->data(Qt::UserRole).toMap()); });
  // The fields are read at the moment of the click and trimmed into a value of their own. The task
  // belongs to the screen, so closing the sheet during a save does not pull the texts away from
  // it.
  connect(_enregistrer, &QPushButton::clicked, this, [this, nom, tel, detail] {
    SaisieValidation s{nom->text().trimmed(), tel->text().trimmed(), detail->toPlainText().trimmed(),
                       _numero->text().trimmed(), _devise->currentData().toString()};
    lancerTache(_ecran->traiterEnregistrement(s), QStringLiteral("Validation pro forma"));
  });
  // The client fields outlive the sheet: they keep their text for the next one.
  connect(this, &FeuilleBon::fermee, ecran, [ecran, champs = QList<QWidget*>{nom, tel, detail}] {
    // A widget is destroyed with its parent, so the fields must go back to the screen before the
    // sheet is destroyed. They are hidden because the screen has no place for them in its layout.
    for (QWidget* w : champs) {
      w->hide();
      w->setParent(ecran);
    }
  });
}

// Replaces the whole list. Each entry shows name and telephone on two lines and carries the full
// row, from which selectionnerClient also takes the address.
void FeuilleValidationProforma::montrerSuggestions(const Rows& clients) {
  _suggestions->clear();
  for (const Row& c : clients) {
    auto* it = new QListWidgetItem(enTexte::champ(c, "client") + QLatin1Char('\n') + enTexte::champ(c, "tel"),
                                   _suggestions);
    it->setData(Qt::UserRole, c);
  }
  // As tall as its entries, at most 200.
  const int h = _suggestions->sizeHintForRow(0) * _suggestions->count() + 2 * _suggestions->frameWidth() + 4;
  // With rows 40 high and a frame of 1, three entries give 40 * 3 + 2 + 4 = 126, while ten give
  // 406, cut to 200. An empty list leaves only the frame and margin, and is hidden just below.
  _suggestions->setFixedHeight(std::min(200, h));
  _suggestions->setVisible(!clients.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Screen

AppercuProformaVentes::AppercuProformaVentes(QWidget* parent)
    : QWidget(parent), _r(ReglagesProforma::depuisPreferences()) {
  setObjectName(QStringLiteral("AppercuProformaVentes"));
  // The frame receives a function rather than a pointer, since no sheet exists yet; each call
  // returns the sheet current at that time, or null.
  const appercuPanier::Cadre c = appercuPanier::cadre(
      this, QStringLiteral("AppercuProforma"), QStringLiteral("Facture"), [this] { return _feuille.data(); });
  _contenu = c.contenu;
  _corps = c.corps;

  // The client fields keep what was typed from one sheet to the next.
  _nom = new QLineEdit(this);
  _nom->setObjectName(QStringLiteral("nomClientProforma"));
  _tel = new QLineEdit(this);
  _tel->setObjectName(QStringLiteral("telClientProforma"));
  _tel->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  _detail = new QPlainTextEdit(this);
  _detail->setObjectName(QStringLiteral("detailClientProforma"));
  // Room for two lines of text plus 18 pixels: a line spacing of 17 gives 52.
  _detail->setFixedHeight(_detail->fontMetrics().lineSpacing() * 2 + 18);
  // The fields are children of the screen but in no layout; left visible, they would appear over
  // its content.
  for (QWidget* w :
       {static_cast<QWidget*>(_nom), static_cast<QWidget*>(_tel), static_cast<QWidget*>(_detail)})
    w->hide();
  // textEdited fires for typing but not for setText, so filling in a chosen client does not start
  // another search.
  connect(_nom, &QLineEdit::textEdited, this, &AppercuProformaVentes::rechercherClients);
  // This first drawing happens while _chargement is true and shows a blank empty state; the task
  // below redraws when it ends.
  dessiner();
  lancerTache(initialiserBaseEtDonnees(), QStringLiteral("Pro forma : lignes"));
}

AppercuProformaVentes::~AppercuProformaVentes() = default;

// Without a user id the query is skipped, and a failed query is only logged. In both cases the
// screen stops loading and shows its empty message.
QCoro::Task<> AppercuProformaVentes::initialiserBaseEtDonnees() {
  QPointer<AppercuProformaVentes> self(this);
  if (!_r.idUser.isEmpty()) {
    try {
      // The result waits in a local variable because the screen may have been destroyed meanwhile;
      // _lignes is written only after the check.
      Rows lignes = co_await validationProforma::chercherVentes(_r);
      if (!self) co_return;
      _lignes = std::move(lignes);
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Erreur chercherVentes: ") + texteErreur(e);
      if (!self) co_return;
    }
  }
  _chargement = false;
  dessiner();
}

// Rebuilds the body from _lignes. takeAt hands over the layout item, which must be deleted here,
// while its widget goes through deleteLater and so lives until control returns to the event loop.
void AppercuProformaVentes::dessiner() {
  while (QLayoutItem* it = _corps->takeAt(0)) {
    if (it->widget()) it->widget()->deleteLater();
    delete it;
  }
  if (_lignes.isEmpty()) {
    appercuPanier::montrerVide({_contenu, _corps},
                               _chargement ? QString() : QStringLiteral("Aucune vente trouvée."),
                               QStringLiteral("videProforma"));
    return;
  }
  _corps->addWidget(appercuPanier::listeCartes(_contenu, _lignes, appercuProforma::carteLigne), 1);

  auto* pied = carte::cadre(_contenu);
  auto* lp = disposition::colonne(pied, {14, 10, 14, 12});
  auto* lt = new QHBoxLayout;
  // The variable has the same name as the namespace. This compiles because a name before :: is not
  // looked up among variables.
  auto* libelle = libelle::simple(QStringLiteral("Total Général:"), pied, "sous-titre");
  lt->addWidget(libelle);
  lt->addStretch();
  // No currency is passed here, unlike on the sheet, where the chosen one is.
  auto* total = libelle::simple(totauxProforma::ttcTexte(validationProforma::_calculateTotalGeneral(_lignes)),
                                pied, "titre");
  total->setObjectName(QStringLiteral("totalGeneralProforma"));
  lt->addWidget(total);
  lp->addLayout(lt);
  auto* terminer =
      bouton::simple(QStringLiteral("Terminer"), pied, "primaire", QStringLiteral("terminerProforma"), 46);
  connect(terminer, &QPushButton::clicked, this, [this] { montrerFenetre(); });
  lp->addWidget(terminer);
  _corps->addWidget(pied);
  clavier::actionPrincipale(this, terminer);
  clavier::premierFocus(this, terminer);
}

// A visible sheet is reused, so a second call does not take the shared fields away from it. A
// closed one is replaced by a new sheet.
FeuilleValidationProforma* AppercuProformaVentes::montrerFenetre() {
  if (_feuille && _feuille->isVisible()) return _feuille;
  auto* f = new FeuilleValidationProforma(this, _nom, _tel, _detail);
  _feuille = f;
  for (QWidget* w :
       {static_cast<QWidget*>(_nom), static_cast<QWidget*>(_tel), static_cast<QWidget*>(_detail)})
    w->show();
  _feuille->montrerSuggestions(_suggestions);
  _feuille->show();
  _feuille->raise();
  _nom->setFocus();
  return _feuille;
}

// Each keystroke gets its own number. Typing "a" then "ab" starts searches 1 and 2; if answer 1
// arrives last, it no longer equals _requete and is dropped.
void AppercuProformaVentes::rechercherClients(const QString& texte) {
  lancerTache(rechercher(texte, ++_requete), QStringLiteral("Pro forma : clients"));
}

// The text is taken by value because a reference to the signal's argument would not outlive the
// first wait.
QCoro::Task<> AppercuProformaVentes::rechercher(QString texte, quint64 numero) {
  QPointer<AppercuProformaVentes> self(this);
  try {
    Rows clients = co_await validationProforma::rechercherClients(_r, texte);
    // Only the latest keystroke's answer applies.
    if (!self || numero != _requete) co_return;
    _suggestions = std::move(clients);
  } catch (const std::exception& e) {
    // No member is touched on this path, so it needs no check on self. The previous suggestions
    // stay and no signal is sent.
    qWarning().noquote() << QStringLiteral("Erreur rechercherClients: ") + texteErreur(e);
    co_return;
  }
  // The sheet may have closed during the search; the answer then waits in _suggestions for the
  // next one.
  if (_feuille) _feuille->montrerSuggestions(_suggestions);
  Q_EMIT suggestionsChangees();
}

void AppercuProformaVentes::selectionnerClient(const Row& client) {
  _nom->setText(enTexte::champ(client, "client"));
  _tel->setText(enTexte::champ(client, "tel"));
  // The client's address goes into the detail field, replacing any text typed there.
  _detail->setPlainText(enTexte::champ(client, "adresse"));
  ++_requete;  // a search still under way no longer applies
  _suggestions.clear();
  if (_feuille) _feuille->montrerSuggestions(_suggestions);
}

// One save at a time: a call made during another returns without any signal. The flag is needed
// besides the disabled button, because a sheet opened during a save has an enabled one.
QCoro::Task<> AppercuProformaVentes::traiterEnregistrement(SaisieValidation s) {
  if (_enCours) co_return;
  QPointer<AppercuProformaVentes> self(this);
  _enCours = true;
  if (_feuille) _feuille->enregistrer()->setEnabled(false);
  std::optional<RefusValidation> refus;
  try {
    refus = co_await validationProforma::traiterEnregistrement(_r, s);
  } catch (const std::exception& e) {
    // An exception becomes a refusal, so both kinds of failure share the path below; an empty
    // refus means success.
    refus = RefusValidation{QStringLiteral("Enregistrement impossible"),
                            QStringLiteral("Erreur : ") + texteErreur(e)};
  }
  if (!self) co_return;
  _enCours = false;
  if (_feuille) _feuille->enregistrer()->setEnabled(true);
  // After a refusal the sheet is left open with its texts, ready for another attempt.
  if (refus) {
    appercuProforma::dialogue(this, refus->titre, refus->texte);
    Q_EMIT validationTerminee(false);
    co_return;
  }
  Navigateur::de(this)->push(QStringLiteral("ImprimerProformaScreen"));
  Q_EMIT validationTerminee(true);
}
