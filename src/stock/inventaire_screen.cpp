/*
 * Shows the inventory sessions as cards and leads from each to counting or to its PDF report.
 * _charger fills _sessions, then the branch names, and afficher rebuilds the cards from them;
 * typing in the search box only filters what is already loaded. Creating a session runs the
 * dialog, writes the session through the service, opens the counting page and reloads on return.
 * Creation and export share the _occupe flag, so one does not start while the other works. The
 * coroutines hold a QPointer to the screen and test it after suspending, before they touch members
 * again.
 */
#include "stock/inventaire_screen.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/copie_travail.h"
#include "core/devises_entreprise.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "stock/ecran_stock_commun.h"
#include "stock/rapports_stock_pdf.h"
#include "ui/attente_page.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/page_attente.h"
#include "ui/police.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace {

// Any other status, even a missing one, counts as finished: such a card then exports a report
// instead of opening the counting.
bool enCoursInv(const Row& s) {
  return s.value(QStringLiteral("statut")).toString() == QLatin1String("en_cours");
}

// The dialog "Nouvel inventaire": branch, date and note; nothing when cancelled.
QCoro::Task<QStringList> dialogueNouvelInventaire(QPointer<QWidget> ecran, Rows succursales, QString idSuc) {
  // An empty list stands for "no choice", whether the screen has gone or the user cancelled; the
  // caller tests isEmpty() before reading the entries.
  if (!ecran) co_return QStringList();
  QPointer<QDialog> d = new QDialog(ecran->window());
  d->setObjectName(QStringLiteral("nouvelInventaire"));
  d->setWindowTitle(QStringLiteral("Nouvel inventaire"));
  d->setModal(true);
  d->setMinimumWidth(440);
  auto* racine = disposition::colonne(d, {});
  auto* defilement = defilement::zone(d);
  auto* contenu = new QWidget(defilement);
  auto* l = disposition::colonne(contenu, {24, 20, 24, 16}, 8);
  l->addWidget(libelle::simple(QStringLiteral("Nouvel inventaire"), contenu, "titre"));
  l->addWidget(libelle::simple(QStringLiteral("Succursale"), contenu));
  auto* combo = new QComboBox(contenu);
  combo->setObjectName(QStringLiteral("succursale"));
  for (const Row& s : succursales) {
    const QString id = s.value(QStringLiteral("id_suc")).toString();
    const QString nom = s.value(QStringLiteral("nom_succursal")).toString();
    // The label may fall back to the id, but the item data is always the id, and that is what the
    // dialog returns.
    combo->addItem(nom.isEmpty() ? id : nom, id);
  }
  // findData gives -1 for an unknown branch, which leaves the box without a selection. The change
  // handler is connected further down, so this first selection does not pass through it.
  combo->setCurrentIndex(combo->findData(idSuc));
  l->addWidget(combo);
  l->addWidget(libelle::simple(QStringLiteral("Date de l'inventaire"), contenu));
  auto* date = new QDateEdit(horloge::maintenant().date(), contenu);
  date->setObjectName(QStringLiteral("date"));
  date->setCalendarPopup(true);
  date->setDisplayFormat(formatsDate::kJourStocke);
  // The day can't be later than today nor earlier than 1 January 2020.
  date->setDateRange(QDate(2020, 1, 1), horloge::maintenant().date());
  l->addWidget(date);
  l->addWidget(libelle::simple(QStringLiteral("Note interne (facultatif)"), contenu));
  auto* note =
      saisie::champ(contenu, QStringLiteral("note"), QStringLiteral("Ex. Inventaire mensuel boutique"));
  l->addWidget(note);
  auto* rangee = new QHBoxLayout;
  rangee->addStretch();
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), contenu, "discret", QStringLiteral("annuler"));
  auto* commencer =
      bouton::simple(QStringLiteral("Commencer"), contenu, "primaire", QStringLiteral("commencer"));
  commencer->setDefault(true);
  rangee->addWidget(annuler);
  rangee->addWidget(commencer);
  l->addSpacing(8);
  l->addLayout(rangee);
  defilement->setWidget(contenu);
  racine->addWidget(defilement);

  // With no branch in the list the signed-in one stays chosen.
  auto choisie = std::make_shared<QString>(idSuc);
  // The chosen id sits behind a shared pointer, so the handlers and the final read after the wait
  // see the same value. An empty id keeps the start button disabled.
  const auto majCommencer = [commencer, choisie] { commencer->setEnabled(!choisie->isEmpty()); };
  QObject::connect(combo, &QComboBox::currentIndexChanged, d, [combo, choisie, majCommencer](int i) {
    // Index -1 means no item is selected; the previous choice is then kept rather than replaced by
    // an empty one.
    if (i >= 0) *choisie = combo->itemData(i).toString();
    majCommencer();
  });
  majCommencer();
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(commencer, &QPushButton::clicked, d, [d, choisie] {
    if (!choisie->isEmpty()) d->accept();
  });
  clavier::premierFocus(d, combo);
  // Its fields are read before the dialog goes, later.
  if (co_await dialogueDate::attendre(d) != QDialog::Accepted) co_return QStringList();
  // The order is branch, date, note, and _nouvelInventaire reads it by index. creer takes the date
  // before the branch, so the two orders must not be mixed up.
  co_return QStringList{*choisie, date->date().toString(formatsDate::kJourStocke), note->text().trimmed()};
}

}  // namespace

// Builds the title bar and a stack whose waiting page comes first and whose content comes second.
// _charger switches between them by index, 0 and 1, so pages must be added in this order.
InventaireScreen::InventaireScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("InventaireScreen"));
  setAutoFillBackground(true);
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* actions = nullptr;
  racine->addWidget(ecranStock::barreTitre(this, QStringLiteral("Inventaires"), {}, &actions));
  auto* actualiser =
      bouton::outil(QStringLiteral("⟳"), QStringLiteral("Actualiser"), this, QStringLiteral("actualiser"));
  actualiser->setAutoRaise(true);
  connect(actualiser, &QToolButton::clicked, this,
          [this] { lancerTache(_charger(), QStringLiteral("Chargement des inventaires")); });
  actions->addWidget(actualiser);

  _pile = new QStackedWidget(this);
  pageAttente::ajouter(_pile);

  auto* contenu = new QWidget(_pile);
  auto* lc = disposition::colonne(contenu, {16, 12, 16, 12}, 8);
  _recherche = saisie::champ(contenu, QStringLiteral("recherche"),
                             QStringLiteral("Rechercher (date, succursale, note, agent...)"));
  _recherche->setClearButtonEnabled(true);
  // Filters in memory at each change of the text, with no new query to the service.
  connect(_recherche, &QLineEdit::textChanged, this, [this] { afficher(); });
  lc->addWidget(_recherche);
  auto* defilement = defilement::zone(contenu);
  _liste = surface::fond(defilement, "transparent");
  _listeLayout = disposition::colonne(_liste, {}, 8);
  defilement->setWidget(_liste);
  lc->addWidget(defilement, 1);
  _nouveau = bouton::simple(QStringLiteral("+  Nouvel inventaire"), contenu, "primaire",
                            QStringLiteral("nouvelInventaire"));
  connect(_nouveau, &QPushButton::clicked, this,
          [this] { lancerTache(_nouvelInventaire(), QStringLiteral("Nouvel inventaire")); });
  lc->addWidget(_nouveau, 0, Qt::AlignRight);
  _pile->addWidget(contenu);
  racine->addWidget(_pile, 1);

  clavier::premierFocus(this, _recherche);
  clavier::actionPrincipale(this, _nouveau);
  // Started once the widgets exist: a QCoro task runs at once up to its first suspension, and
  // _charger touches _pile before that point.
  lancerTache(_charger(), QStringLiteral("Chargement des inventaires"));
  // This reload may overlap one started by the button or by a return from counting; the request
  // number in _charger settles which result is kept.
  suiviReception::suivre(this, {QStringLiteral("inventaires")}, [this] { return _charger(); });
}

// The whole trimmed text must appear, in any case, inside a single field: "mars boutique" finds
// nothing if one word is in the date and the other in the note. The session code is searched
// although the card does not show it. The status is searched as words, so both "valide" and
// "terminé" find finished sessions.
Rows InventaireScreen::_sessionsAffichees() const {
  const QString q = _recherche->text().trimmed().toLower();
  if (q.isEmpty()) return _sessions;
  Rows r;
  for (const Row& s : _sessions) {
    const QString idSuc = s.value(QStringLiteral("id_suc")).toString();
    const QStringList textes{s.value(QStringLiteral("date_operation")).toString(),
                             s.value(QStringLiteral("note")).toString(),
                             s.value(QStringLiteral("code")).toString(),
                             s.value(QStringLiteral("user")).toString(),
                             nomSuccursale(idSuc),
                             enCoursInv(s) ? QStringLiteral("en cours") : QStringLiteral("valide terminé")};
    for (const QString& t : textes)
      if (t.toLower().contains(q)) {
        r << s;
        // One matching field is enough; going on would add the same session once per match.
        break;
      }
  }
  return r;
}

// Loads the sessions first, then the branch names, and redraws at the end. A failed load also
// reaches the redraw, so the waiting page is left and the previous sessions stay visible.
QCoro::Task<> InventaireScreen::_charger() {
  QPointer<InventaireScreen> self(this);
  // If request 4 is still waiting when request 5 starts, _demande becomes 5 and the answer to 4 is
  // dropped. Request 4 then also leaves _chargement and the waiting page alone, since 5 will reset
  // them.
  const int demande = ++_demande;
  _chargement = true;
  _pile->setCurrentIndex(0);
  try {
    const Rows s = co_await _service.sessions();
    if (!self || demande != _demande) co_return;
    // Stored before the branches are asked for, so a failure there does not lose the fresh
    // sessions.
    _sessions = s;
    try {
      const Rows suc = co_await _service.succursales();
      if (!self || demande != _demande) co_return;
      // Emptied only once the new rows are there; a failed read keeps the known names, and
      // nomSuccursale falls back to the id for an unknown one.
      _succursales.clear();
      for (const Row& r : suc) {
        const QString id = r.value(QStringLiteral("id_suc")).toString();
        const QString nom = r.value(QStringLiteral("nom_succursal")).toString();
        _succursales.insert(id, nom.isEmpty() ? id : nom);
      }
    } catch (const std::exception&) {
      if (!self || demande != _demande) co_return;
    }
  } catch (const std::exception& e) {
    if (!self || demande != _demande) co_return;
    BarreMessage::montrer(this, QStringLiteral("Erreur: ") + texteErreur(e), 4000, theme::kRougeErreur);
  }
  _chargement = false;
  _pile->setCurrentIndex(1);
  afficher();
}

// Rebuilds the list from nothing. takeAt hands over the layout item but not its widget, so the two
// are released separately; a stretch has no widget and only its item is deleted.
void InventaireScreen::afficher() {
  while (QLayoutItem* it = _listeLayout->takeAt(0)) {
    if (QWidget* w = it->widget()) {
      // deleteLater waits for the event loop, so the old card is hidden now to keep it from
      // showing beside the new ones.
      w->hide();
      w->deleteLater();
    }
    delete it;
  }
  const Rows affichees = _sessionsAffichees();
  if (affichees.isEmpty()) {
    auto* vide = new QWidget(_liste);
    auto* lv = new QVBoxLayout(vide);
    lv->addStretch();
    auto* icone = libelle::simple(QStringLiteral("📋"), vide, "titre");
    lv->addWidget(icone, 0, Qt::AlignCenter);
    // The wording depends on _sessions, not on the filtered rows, to tell "nothing recorded yet"
    // from "nothing matches the search".
    auto* t = libelle::simple(_sessions.isEmpty()
                                  ? QStringLiteral("Aucun inventaire pour le moment.\nLancez votre "
                                                   "premier comptage physique !")
                                  : QStringLiteral("Aucun inventaire ne correspond à la recherche."),
                              vide, "discret");
    t->setObjectName(QStringLiteral("vide"));
    t->setAlignment(Qt::AlignCenter);
    lv->addWidget(t, 0, Qt::AlignCenter);
    lv->addStretch();
    _listeLayout->addWidget(vide, 1);
    return;
  }
  for (const Row& s : affichees) _listeLayout->addWidget(carte(s));
  // Takes up the spare height, so that a few cards stay at the top instead of spreading out.
  _listeLayout->addStretch();
}

// The card keeps a copy of its row, so its click acts on the state at the time of drawing; a
// session validated since then changes behaviour only after a reload.
QWidget* InventaireScreen::carte(const Row& s) {
  const bool enCours = enCoursInv(s);
  const QString code = s.value(QStringLiteral("code")).toString();
  const QString idSuc = s.value(QStringLiteral("id_suc")).toString();
  auto* c = new CarteCliquable(
      [this, s, enCours, code, idSuc] {
        if (enCours)
          lancerTache(ouvrirComptage(code, idSuc), QStringLiteral("Comptage"));
        else
          lancerTache(_exporterPdf(s), QStringLiteral("Rapport d'inventaire"));
      },
      _liste);
  c->setObjectName(QStringLiteral("session_") + code);
  auto* l = disposition::ligne(c, {14, 10, 14, 10}, 12);
  auto* badge = new TexteColore(enCours ? QStringLiteral("◷") : QStringLiteral("✓"), c);
  badge->setCouleur(enCours ? &ecranStock::orange : &ecranStock::vert);
  QFont fb = badge->font();
  fb.setPixelSize(26);
  fb.setBold(true);
  badge->setFont(fb);
  badge->setFixedSize(40, 40);
  badge->setAlignment(Qt::AlignCenter);
  l->addWidget(badge);
  auto* textes = disposition::colonne(2);
  auto* titre = libelle::simple(
      s.value(QStringLiteral("date_operation")).toString() + QStringLiteral(" — ") + nomSuccursale(idSuc), c);
  titre->setObjectName(QStringLiteral("titre"));
  police::gras(titre);
  textes->addWidget(titre);
  const QString note = s.value(QStringLiteral("note")).toString();
  QString detail;
  // The counters are written at validation, so an open session shows its note instead. A validated
  // one reads, for instance, "12 produit(s), 3 écart(s) — note".
  if (enCours) {
    detail = QStringLiteral("En cours — ") + note;
  } else {
    detail = QString::number(s.value(QStringLiteral("nb_produits")).toInt()) +
             QStringLiteral(" produit(s), ") + QString::number(s.value(QStringLiteral("nb_ecarts")).toInt()) +
             QStringLiteral(" écart(s)");
    if (!note.isEmpty()) detail += QStringLiteral(" — ") + note;
  }
  auto* sous = libelle::simple(detail, c, "discret");
  sous->setObjectName(QStringLiteral("detail"));
  sous->setWordWrap(true);
  // Room for two lines plus 2 pixels: with a line spacing of 17 the limit is 36, and a longer note
  // is cut off.
  sous->setMaximumHeight(sous->fontMetrics().lineSpacing() * 2 + 2);
  textes->addWidget(sous);
  l->addLayout(textes, 1);
  if (enCours) {
    l->addWidget(libelle::simple(QStringLiteral("›"), c, "titre"));
  } else {
    auto* pdf = bouton::outil(QStringLiteral("PDF"), QStringLiteral("Rapport PDF"), c, QStringLiteral("pdf"));
    connect(pdf, &QToolButton::clicked, this,
            [this, s] { lancerTache(_exporterPdf(s), QStringLiteral("Rapport d'inventaire")); });
    l->addWidget(pdf);
  }
  return c;
}

// Disables the creation button only. The cards stay clickable, and _exporterPdf refuses by itself
// while the flag is set.
void InventaireScreen::setOccupe(bool occupe) {
  _occupe = occupe;
  _nouveau->setEnabled(!occupe);
}

QCoro::Task<> InventaireScreen::ouvrirComptage(QString code, QString idSuc) {
  QPointer<InventaireScreen> self(this);
  QVariantMap args{{QStringLiteral("code"), code}, {QStringLiteral("id_suc"), idSuc}};
  // The answer of the page is not used: the list is reloaded whether the session was validated or
  // simply left.
  co_await attentePage::pousserEtAttendre(Navigateur::de(this), QStringLiteral("InventaireComptageScreen"),
                                          std::move(args));
  // The counting page may still be tearing down: reload once the event loop is back.
  if (!self) co_return;
  const bool vivant = co_await attendreTantQueVit(this, std::chrono::milliseconds(0));
  if (!vivant) co_return;
  co_await _charger();
}

QCoro::Task<> InventaireScreen::_nouvelInventaire() {
  if (_occupe) co_return;
  QPointer<InventaireScreen> self(this);
  Rows succursales;
  try {
    succursales = co_await _service.succursales();
  } catch (const std::exception& e) {
    // Not fatal: the dialog opens with an empty box and can still go on with the branch from the
    // preferences.
    qWarning().noquote() << QStringLiteral("Succursales non lues : ") + texteErreur(e);
  }
  if (!self) co_return;
  const QString idSuc = PreferencesStore::instance().texte(QStringLiteral("idsuc"));
  const auto choix = co_await dialogueNouvelInventaire(this, succursales, idSuc);
  // _occupe is tested again because the branch query and the dialog both suspend, and an export
  // may have started meanwhile.
  if (!self || choix.isEmpty() || _occupe) co_return;
  setOccupe(true);
  try {
    const QString code = co_await _service.creer(choix[1], choix[0], choix[2]);
    if (!self) co_return;
    // Released before the counting page opens; otherwise the button would stay disabled for as
    // long as the user counts.
    setOccupe(false);
    co_await ouvrirComptage(code, choix[0]);
    co_return;
  } catch (const std::exception& e) {
    if (!self) co_return;
    BarreMessage::montrer(this, QStringLiteral("Erreur: ") + texteErreur(e), 4000, theme::kRougeErreur);
  }
  setOccupe(false);
}

// Does not touch _occupe or the display: failures leave as exceptions, and _exporterPdf turns them
// into a message. A session with no counted line is one of these failures, not an empty report.
QCoro::Task<QString> InventaireScreen::ecrirePdf(Row session) {
  const QString code = session.value(QStringLiteral("code")).toString();
  const Rows lignes = co_await _service.detail(code, session.value(QStringLiteral("id_suc")).toString());
  if (lignes.isEmpty()) throw ErreurMeruva(QStringLiteral("Aucune ligne comptée pour cette session"));
  const auto& p = PreferencesStore::instance();
  const QByteArray pdf = rapportsStock::inventaire({session, lignes, devisesEntreprise::deFirme(),
                                                    p.texte(QStringLiteral("entreprise")),
                                                    preference::nomSuccursale(), horloge::maintenant()});
  const QString chemin =
      copieTravail::ecrireSous(pdf, QStringLiteral("inventaire_") + code + QStringLiteral(".pdf"));
  // An empty path is how the write reports failure; throwing here keeps the caller from being
  // handed a file that does not exist.
  if (chemin.isEmpty()) throw ErreurMeruva(copieTravail::texteEchec());
  co_return chemin;
}

// The flag stays set until the PDF options are closed, so clicks on other validated cards are
// ignored during that time.
QCoro::Task<> InventaireScreen::_exporterPdf(Row session) {
  if (_occupe) co_return;
  QPointer<InventaireScreen> self(this);
  setOccupe(true);
  try {
    const QString fichier = co_await ecrirePdf(session);
    if (!self) co_return;
    co_await ecranStock::optionsPdf(this, fichier, QStringLiteral("inventaire"));
  } catch (const std::exception& e) {
    if (!self) co_return;
    BarreMessage::montrer(this, QStringLiteral("Erreur PDF: ") + texteErreur(e), 4000, theme::kRougeErreur);
  }
  // The screen may have been destroyed while the options were open, so the flag is reset only if
  // it still exists.
  if (self) setOccupe(false);
}
