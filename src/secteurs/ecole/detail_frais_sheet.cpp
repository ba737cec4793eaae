/*
 * Shows a pupil's fees for a chosen school year and produces a printable document from them.
 * ouvrir loads the years, the pupil's enrolments and the names behind their codes, then
 * choisirAnnee selects a year and chargerAnnee fetches its fee lines. afficher redraws everything
 * from _annee, _chargement and _lignes, so these must be set before it runs. generer builds the
 * document from the same lines and year. The loading steps are coroutines, so the page can be
 * closed or the year changed while one of them is suspended.
 */
#include "secteurs/ecole/detail_frais_sheet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/annee_scolaire.h"
#include "core/erreur.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "impression/rapport_genere.h"
#include "secteurs/ecole/frais_eleve.h"
#include "secteurs/ecole/page_ecole.h"
#include "ui/anneau.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace detailFraisSheet {
namespace {
// When two rows share a code, the later one's name replaces the earlier one's.
QHash<QString, QString> nomsParCode(const Rows& lignes) {
  QHash<QString, QString> noms;
  for (const Row& r : lignes)
    noms.insert(r.value(QStringLiteral("code")).toString(), r.value(QStringLiteral("nom")).toString());
  return noms;
}

QTableWidgetItem* cellule(const QString& t, bool gras = false, const QColor& couleur = QColor()) {
  auto* i = new QTableWidgetItem(t);
  i->setTextAlignment(Qt::AlignCenter);
  if (gras) {
    police::gras(i);
  }
  if (couleur.isValid()) i->setForeground(couleur);
  return i;
}
}  // namespace
}  // namespace detailFraisSheet

DetailFraisSheet::DetailFraisSheet(const QVariantMap& args, QWidget* parent) : PageReponse(parent) {
  setObjectName(QStringLiteral("_showDetailBottomSheet"));
  setAutoFillBackground(true);
  _apprenant = args.value(QStringLiteral("apprenant")).toMap();
  QVBoxLayout* l = pageEcole::feuille(this, {20, 10, 20, 14});
  QWidget* feuille = l->parentWidget();
  auto* haut = new QHBoxLayout;
  auto* poignee = libelle::enveloppe(QString(), feuille, "poignee");
  poignee->setFixedSize(40, 5);
  haut->addStretch();
  haut->addWidget(poignee);
  haut->addStretch();
  haut->addWidget(pageEcole::fermer(this, feuille, QStringLiteral("fermerDetail")));
  l->addLayout(haut);
  auto* titre = libelle::enveloppe(QStringLiteral("Détails des frais - ") +
                                       _apprenant.value(QStringLiteral("nom")).toString() + QLatin1Char(' ') +
                                       _apprenant.value(QStringLiteral("postnom")).toString(),
                                   feuille, "titre");
  titre->setAlignment(Qt::AlignCenter);
  l->addWidget(titre);
  auto* ligneAnnee = new QHBoxLayout;
  ligneAnnee->addWidget(libelle::enveloppe(QStringLiteral("📅 ") + TermesSecteur::anneeScolaire(), feuille));
  _choixAnnee = new QComboBox(feuille);
  _choixAnnee->setObjectName(QStringLiteral("anneeDetail"));
  _choixAnnee->setFocusPolicy(Qt::StrongFocus);
  ligneAnnee->addWidget(_choixAnnee, 1);
  l->addLayout(ligneAnnee);
  _ligneInscription = libelle::enveloppe(QString(), feuille);
  _ligneInscription->setObjectName(QStringLiteral("ligneInscription"));
  _ligneInscription->setAlignment(Qt::AlignCenter);
  l->addWidget(_ligneInscription);
  _anneau = new Anneau(22, feuille);
  l->addWidget(_anneau, 0, Qt::AlignHCenter);
  _vide = libelle::enveloppe(
      QStringLiteral("Aucun frais trouvé pour cette ") + TermesSecteur::anneeScolaire().toLower(), feuille,
      "discret");
  _vide->setObjectName(QStringLiteral("videDetail"));
  _vide->setAlignment(Qt::AlignCenter);
  _vide->hide();
  l->addWidget(_vide);
  _table = new QTableWidget(0, 5, feuille);
  _table->setObjectName(QStringLiteral("tableDetail"));
  _table->setHorizontalHeaderLabels({QStringLiteral("Libellé"), QStringLiteral("À payer"),
                                     QStringLiteral("Payé"), QStringLiteral("Solde"),
                                     QStringLiteral("Devise")});
  _table->verticalHeader()->hide();
  _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  _table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  _table->hide();
  l->addWidget(_table, 1);
  _generer = bouton::regle(new BoutonOccupe(QStringLiteral("🖨  Générer"), feuille), "primaire",
                           QStringLiteral("genererDetail"));
  _generer->hide();
  connect(_generer, &QPushButton::clicked, this,
          [this] { lancerTache(generer(), QStringLiteral("Détail des frais")); });
  l->addWidget(_generer);
  // activated fires only on a user's choice, so the setCurrentIndex call in choisirAnnee does not
  // come back here.
  connect(_choixAnnee, &QComboBox::activated, this,
          [this](int i) { choisirAnnee(_choixAnnee->itemText(i)); });
  clavier::premierFocus(this, _choixAnnee);
  clavier::retour(this);
  lancerTache(ouvrir(), QStringLiteral("Détail des frais"));
  suiviReception::suivre(
      this,
      {QStringLiteral("anneescolaire"), QStringLiteral("apprenants"), QStringLiteral("classes"),
       QStringLiteral("fraisAutres"), QStringLiteral("inscriptions_ecole"), QStringLiteral("optionsEcole"),
       QStringLiteral("sections"), QStringLiteral("ventes")},
      [this] { return ouvrir(); });
}

QCoro::Task<> DetailFraisSheet::ouvrir() {
  QPointer<DetailFraisSheet> self(this);
  const QString courante = anneeScolaire::courante();
  const QString code = _apprenant.value(QStringLiteral("code")).toString();
  try {
    _ecole.refresh();
    const Rows annees = co_await _ecole.getAnnees();
    if (!self) co_return;
    for (const Row& a : annees) {
      const QString nom = a.value(QStringLiteral("nom")).toString();
      if (!nom.isEmpty() && !_annees.contains(nom)) _annees << nom;
    }
    // The current year is offered even when the school's list lacks it; otherwise findText in
    // choisirAnnee would find no entry to select.
    if (!courante.isEmpty() && !_annees.contains(courante)) _annees.prepend(courante);
    _inscriptions.refresh();
    InscriptionEcoleService::Filtre f;
    f.matricule = code;
    const Rows inscriptions = co_await _inscriptions.getInscriptions(f);
    // Keyed by school year, so nomsInscription can look up the enrolment of the year on display
    // without another read.
    for (const Row& i : inscriptions)
      _inscriptionsParAnnee.insert(i.value(QStringLiteral("annee_scolaire")).toString(), i);
    if (!self) co_return;
    _classes = detailFraisSheet::nomsParCode(co_await _ecole.getClasses());
    _sections = detailFraisSheet::nomsParCode(co_await _ecole.getSections());
    _options = detailFraisSheet::nomsParCode(co_await _ecole.getOptions());
  } catch (const std::exception& e) {
    if (!self) co_return;
    // The message goes to the window rather than to this page, because the page is left just
    // after.
    BarreMessage::montrer(window(), QStringLiteral("Erreur : ") + texteErreur(e));
    if (auto* nav = Navigateur::de(this)) nav->back();
    co_return;
  }
  if (!self) co_return;
  _choixAnnee->addItems(_annees);
  _pret = true;
  // Without a current year the first known one is taken; with no year at all the name is empty and
  // the box has no selection.
  choisirAnnee(!courante.isEmpty() ? courante : _annees.value(0));
}

// Returns nothing when the pupil has no enrolment in _annee. Otherwise the list holds class,
// section and option in that order, which afficher and generer read by index. An empty code gives
// "-", and a code with no known name is shown as it is: "C9" missing from _classes stays "C9".
std::optional<QStringList> DetailFraisSheet::nomsInscription() const {
  const auto it = _inscriptionsParAnnee.constFind(_annee);
  if (it == _inscriptionsParAnnee.cend()) return std::nullopt;
  const auto nom = [](const QHash<QString, QString>& noms, const QString& code) {
    if (code.isEmpty()) return QStringLiteral("-");
    const QString n = noms.value(code);
    return n.isEmpty() ? code : n;
  };
  return QStringList{nom(_classes, it->value(QStringLiteral("classe")).toString()),
                     nom(_sections, it->value(QStringLiteral("section")).toString()),
                     nom(_options, it->value(QStringLiteral("optiona")).toString())};
}

void DetailFraisSheet::choisirAnnee(const QString& annee) {
  // Choosing the same year again does nothing while it loads or once it has lines. A year that
  // came back empty, or whose read failed, is loaded again.
  if (annee == _annee && (_chargement || !_lignes.isEmpty())) return;
  // Set before the load starts, because chargerAnnee calls afficher at once and the enrolment line
  // is looked up by _annee.
  _annee = annee;
  _choixAnnee->setCurrentIndex(_choixAnnee->findText(annee));
  lancerTache(chargerAnnee(annee), QStringLiteral("Détail des frais"));
}

// The year is taken by value so that the coroutine keeps its own copy while suspended; a reference
// could outlive the caller's string.
QCoro::Task<> DetailFraisSheet::chargerAnnee(QString annee) {
  QPointer<DetailFraisSheet> self(this);
  // Each load takes a new number, and only the latest may store its result. If year A starts as 1
  // and year B as 2 before A ends, A finds 1 against 2 and stops, leaving _chargement to B's load.
  const int generation = ++_generation;
  _chargement = true;
  _lignes.clear();
  // Draws the waiting state first: the old year's rows disappear and the ring shows until the
  // lines arrive.
  afficher();
  Rows lignes;
  try {
    lignes = co_await fraisEleve::detailsFrais(_inscriptions, annee,
                                               _apprenant.value(QStringLiteral("code")).toString());
  } catch (const std::exception& e) {
    // A failed read is only logged; lignes stays empty, so the page ends on the notice that no fee
    // was found.
    qWarning().noquote() << QStringLiteral("Détail des frais : ") + texteErreur(e);
  }
  // A year no longer selected keeps nothing of what it computed.
  if (!self || generation != _generation) co_return;
  _lignes = lignes;
  _chargement = false;
  afficher();
}

// Once the enrolment line is set, one of three states shows: the ring while loading, the notice
// when the load ended with no lines, or the table with its button. The rows are rebuilt on each
// call, so it can be called again at any time.
void DetailFraisSheet::afficher() {
  _choixAnnee->setEnabled(!_chargement);
  if (const auto noms = nomsInscription()) {
    _ligneInscription->setText(TermesSecteur::classe() + QStringLiteral(" : ") + noms->at(0) +
                               QStringLiteral("   •   Section : ") + noms->at(1) +
                               QStringLiteral("   •   Option : ") + noms->at(2));
    theme::marquer(_ligneInscription, "role", QStringLiteral("discret"));
  } else {
    _ligneInscription->setText(QStringLiteral("Aucune inscription enregistrée pour cette ") +
                               TermesSecteur::anneeScolaire().toLower());
    theme::marquer(_ligneInscription, "role", QStringLiteral("attention"));
  }
  _anneau->setVisible(_chargement);
  _vide->setVisible(!_chargement && _lignes.isEmpty());
  _table->setVisible(!_chargement && !_lignes.isEmpty());
  _generer->setVisible(!_chargement && !_lignes.isEmpty());
  const QList<fraisEleve::TotalDevise> totaux = fraisEleve::totauxDetails(_lignes);
  // The totals follow the fee lines in the same table, one row per entry of totaux: four lines and
  // two totals make six rows. r runs on through both loops to match.
  _table->setRowCount(int(_lignes.size() + totaux.size()));
  const QColor rouge(0xC6, 0x28, 0x28), vert(0x2E, 0x7D, 0x32), gris(0x75, 0x75, 0x75);
  int r = 0;
  for (const Row& l : _lignes) {
    // The test is on the key, not the amount: a line without totalAPayer shows a dash for due and
    // a grey dash for balance, while a due of 0 is printed as an amount.
    const bool avecDu = l.contains(QStringLiteral("totalAPayer"));
    const double du = fraisEleve::nombre(l.value(QStringLiteral("totalAPayer")));
    const double paye = fraisEleve::nombre(l.value(QStringLiteral("totalPaye")));
    _table->setItem(r, 0, detailFraisSheet::cellule(l.value(QStringLiteral("libelle")).toString()));
    _table->setItem(r, 1,
                    detailFraisSheet::cellule(avecDu ? montants::formatFixe(du, 2) : QStringLiteral("—")));
    _table->setItem(r, 2, detailFraisSheet::cellule(montants::formatFixe(paye, 2)));
    // The balance is due minus paid, red only when something is still owed: 100 due and 40 paid
    // gives 60 in red, 100 due and 120 paid gives -20 in green.
    _table->setItem(r, 3,
                    avecDu ? detailFraisSheet::cellule(montants::formatFixe(du - paye, 2), false,
                                                       montants::centimes(du - paye) > 0 ? rouge : vert)
                           : detailFraisSheet::cellule(QStringLiteral("—"), false, gris));
    _table->setItem(r, 4, detailFraisSheet::cellule(l.value(QStringLiteral("devise")).toString()));
    ++r;
  }
  for (const fraisEleve::TotalDevise& t : totaux) {
    _table->setItem(
        r, 0,
        detailFraisSheet::cellule(
            t.devise.isEmpty() ? QStringLiteral("TOTAL") : QStringLiteral("TOTAL ") + t.devise, true));
    _table->setItem(r, 1, detailFraisSheet::cellule(montants::formatFixe(t.du, 2), true));
    _table->setItem(r, 2, detailFraisSheet::cellule(montants::formatFixe(t.paye, 2), true));
    _table->setItem(r, 3,
                    detailFraisSheet::cellule(montants::formatFixe(t.solde(), 2), true,
                                              montants::centimes(t.solde()) > 0 ? rouge : vert));
    _table->setItem(r, 4, detailFraisSheet::cellule(t.devise, true));
    ++r;
  }
  // A load that runs to its end emits this twice, once when the wait begins and once when its
  // result is drawn.
  Q_EMIT etatChange();
}

// The button is hidden during a load, so at the click _lignes belongs to _annee and the heading
// matches the rows.
QCoro::Task<> DetailFraisSheet::generer() {
  QPointer<DetailFraisSheet> self(this);
  fraisEleve::EnteteDetail e;
  e.annee = _annee;
  // Without an enrolment for the year, the heading's class, section and option keep their initial
  // values.
  if (const auto noms = nomsInscription()) {
    e.classe = noms->at(0);
    e.section = noms->at(1);
    e.option = noms->at(2);
  }
  _generer->setOccupe(true);  // one document at a time, and the wait shows
  QByteArray pdf;
  // The failure is kept as text and handled after the try, so the page check and the release of
  // the button come first whether the document succeeded or not.
  QString erreur;
  try {
    pdf = co_await fraisEleve::detailFraisPdfHorsFil(_lignes, _apprenant, e);
  } catch (const std::exception& ex) {
    erreur = texteErreur(ex);
  }
  if (!self) co_return;
  _generer->setOccupe(false);
  // Null means no exception was caught; testing isNull rather than isEmpty still stops on an error
  // whose text is empty.
  if (!erreur.isNull()) {
    BarreMessage::montrer(this, QStringLiteral("Erreur : ") + erreur);
    co_return;
  }
  const QString copie = rapportGenere::ecrireCopieTravail(pdf, QStringLiteral("detail_frais"));
  // An empty path means no copy was written, so there is nothing to offer.
  if (copie.isEmpty()) {
    BarreMessage::montrer(this, QStringLiteral("Erreur : le document n'a pas pu être écrit."));
    co_return;
  }
  // proposer receives a QPointer, which turns null if the page is destroyed while it is still
  // waiting.
  co_await rapportGenere::proposer(QPointer<QWidget>(this), copie, QStringLiteral("detail_frais"));
}
