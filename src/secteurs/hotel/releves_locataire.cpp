/*
 * Turns a tenant's rent rows into a sheet of instalments and two A4 documents. The first half is
 * plain functions from rows to lists and PDFs, with no screen involved. The second half is
 * coroutines that gather what they need, in two cases from a dialog they wait on, and hand it to
 * the receipt or to the PDF options. Screens are held through QPointer and tested again after a
 * dialog closes, because they can go meanwhile. The `lancer` functions start these coroutines as
 * tasks under one name.
 */
#include "secteurs/hotel/releves_locataire.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/libelles_codes.h"
#include "core/montants.h"
#include "core/taches.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"
#include "recus/etat_cadre_impression.h"
#include "secteurs/hotel/elements_hotel.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/hotel_locataire_detail_screen.h"
#include "secteurs/hotel/hotel_loyers_mois.h"
#include "secteurs/hotel/recus_locataires.h"
#include "secteurs/hotel/saisie_locataires.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/police.h"
#include "ui/surface.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace relevesLocataire {
namespace {
const QString kTache = QStringLiteral("Relevé locataire");
constexpr double kMarge = 22;

// `colonnesTexte` counts the text columns at the end; the first column is text in any case. With
// six titles and 2, columns 0, 4 and 5 read left and 1 to 3 right; with 0, just the first reads
// left.
std::unique_ptr<TableauPdf> tableau(const QStringList& titres, int colonnesTexte) {
  std::vector<ColonnePdf> c;
  for (int i = 0; i < titres.size(); ++i) {
    ColonnePdf col;
    col.titre = titres[i];
    // The month, the dates, statuses and reasons read left; the amounts right.
    const bool texte = i == 0 || i >= titres.size() - colonnesTexte;
    col.alignement = texte ? AlignementPdf::gauche : AlignementPdf::droite;
    c.push_back(col);
  }
  auto t = std::make_unique<TableauPdf>(std::move(c));
  t->styleEntete = cadreImpression::style(9, true);
  t->styleCorps = cadreImpression::style(9);
  return t;
}

// A heading of the situation: a gap, the bold title, a smaller gap.
void rubrique(DocumentPdf& doc, double avant, const QString& titre, QColor couleur = Qt::black) {
  doc.ajouter<EspacePdf>(avant);
  doc.ajouter<TextePdf>(titre, cadreImpression::style(13, true, AlignementPdf::gauche, couleur));
  doc.ajouter<EspacePdf>(4);
}

QString moisIso(const QDate& d) { return d.toString(formatsDate::kMoisCle); }

using Bornes = std::shared_ptr<std::pair<QDate, QDate>>;

// A tap on "Du" or "Au": the picker on that line's date; a date picked shows at once.
QCoro::Task<> choisirBorne(QPointer<QPushButton> bouton, bool debut, Bornes bornes,
                           std::function<void()> montrer) {
  const QDate initiale = debut ? bornes->first : bornes->second;
  const QString titre = debut ? QStringLiteral("Du") : QStringLiteral("Au");
  const std::optional<QDate> date =
      co_await dialogueDate::choisir(bouton, titre, initiale, QDate(2018, 1, 1), QDate(2100, 1, 1));
  // A dismissed picker leaves the bound as it was. `montrer` uses the dialog's buttons through
  // plain pointers, so the button is tested after the wait: the dialog may have gone with it.
  // `bornes` needs no test, as this coroutine holds its own share.
  if (!date || !bouton) co_return;
  (debut ? bornes->first : bornes->second) = *date;
  montrer();
}
}  // namespace
}  // namespace relevesLocataire

namespace relevesLocataire {

// A missing or null column counts as an empty list. Text that does not parse gives a null
// document, and a JSON object is no array either, so both come out as no instalment rather than as
// an error.
QVariantList tranches(const Row& mois) {
  const QVariant v = mois.value(QStringLiteral("paiements_json"));
  const QString t = v.isValid() && !v.isNull() ? enTexte::valeur(v) : QStringLiteral("[]");
  const QJsonDocument d = QJsonDocument::fromJson(t.toUtf8());
  return d.isArray() ? d.array().toVariantList() : QVariantList();
}

QString sousTitreTranche(const QVariant& tranche) {
  // `tranches` yields a map for each JSON object; a bare number or string in the list has no
  // details to show and gives an empty text.
  if (tranche.typeId() != QMetaType::QVariantMap) return {};
  const QVariantMap t = tranche.toMap();
  QStringList parties;
  const QString date = HotelService::fmtDateConso(t.value(QStringLiteral("date")));
  if (!date.isEmpty()) parties << date;
  const QString mode = enTexte::valeur(t.value(QStringLiteral("mode")));
  if (!mode.isEmpty()) parties << mode;
  const double deduit = hotelCalculs::nombre(t.value(QStringLiteral("deduit_garantie")));
  // Compared in centimes, so a deduction that amounts to none, or is negative, adds nothing to the
  // line.
  if (montants::centimes(deduit) > 0)
    parties << QStringLiteral("dont garantie ") + montants::formatFr(deduit);
  const QString note = enTexte::valeur(t.value(QStringLiteral("note")));
  if (!note.isEmpty()) parties << note;
  return parties.join(QStringLiteral(" · "));
}

// Months are compared as text, which follows the calendar as long as the keys are padded:
// "2024-09" comes before "2024-10". Bounds "2024-11" and "2024-03" thus keep March to November
// 2024.
Rows moisEntre(const Rows& loyers, const QString& de, const QString& a) {
  const QString bas = std::min(de, a);
  const QString haut = std::max(de, a);
  Rows r;
  for (const Row& l : loyers) {
    const QString p = enTexte::champ(l, "periode");
    if (!p.isEmpty() && p >= bas && p <= haut) r << l;
  }
  // Stable, so two rows for the same month stay in the order they came in.
  std::stable_sort(r.begin(), r.end(), [](const Row& x, const Row& y) {
    return enTexte::champ(x, "periode") < enTexte::champ(y, "periode");
  });
  return r;
}

std::unique_ptr<DocumentPdf> documentHistorique(const Row& loc, const Rows& loyers, QString de, QString a) {
  // `moisEntre` copes with reversed bounds by itself; they are swapped here for the "Période"
  // line, which prints them from the earlier to the later.
  if (a < de) std::swap(de, a);
  const Rows mois = moisEntre(loyers, de, a);
  // Per currency: a month written before the tenant's currency changed keeps its own.
  const QString deviseLoc =
      enTexte::champ(loc, "devise").isEmpty() ? QStringLiteral("FC") : enTexte::champ(loc, "devise");
  struct Cumul {
    QString devise;
    qint64 du = 0;
    qint64 paye = 0;
  };
  // The tenant's currency is put in first, even with no month in range, so the totals have at
  // least one amount to print.
  QList<Cumul> cumuls{{deviseLoc}};
  auto table =
      tableau({QStringLiteral("Période"), QStringLiteral("Dû"), QStringLiteral("Payé"),
               QStringLiteral("Dont garantie"), QStringLiteral("Date paiement"), QStringLiteral("Statut")},
              2);
  for (const Row& m : mois) {
    const QString devise = enTexte::champ(m, "devise").isEmpty() ? deviseLoc : enTexte::champ(m, "devise");
    auto c = std::find_if(cumuls.begin(), cumuls.end(), [&](const Cumul& x) { return x.devise == devise; });
    // A currency not met yet gets its own running total at the end, so amounts in different
    // currencies are not added together and the tenant's stays first.
    if (c == cumuls.end()) c = cumuls.insert(cumuls.end(), Cumul{devise});
    // Added up as whole centimes in 64 bits, so a long history gathers no floating-point drift;
    // the division by 100 comes once, when a total is printed.
    c->du += montants::centimes(lecteurNombre::champ(m, "montant_du"));
    c->paye += montants::centimes(lecteurNombre::champ(m, "montant_paye"));
    // The date column keeps what stands before the "T": "2024-03-05T10:30" prints as "2024-03-05",
    // and a date without a time passes whole.
    table->ajouterLigne({enTexte::champ(m, "periode"),
                         montants::formatFr(lecteurNombre::champ(m, "montant_du")),
                         montants::formatFr(lecteurNombre::champ(m, "montant_paye")),
                         montants::formatFr(lecteurNombre::champ(m, "deduit_garantie")),
                         enTexte::champ(m, "date_paiement").section(QLatin1Char('T'), 0, 0),
                         libellesCodes::libelleCode(enTexte::champ(m, "statut"))});
  }
  auto doc = std::make_unique<DocumentPdf>(FormatPdf::a4(kMarge));
  doc->ajouterBloc(recusLocataires::_enteteRecu(QStringLiteral("HISTORIQUE DES LOYERS"), loc));
  doc->ajouter<EspacePdf>(6);
  doc->ajouterBloc(recusLocataires::_kvRecu(QStringLiteral("Période"), de + QStringLiteral(" → ") + a));
  doc->ajouter<EspacePdf>(8);
  doc->ajouterBloc(std::move(table));
  doc->ajouter<EspacePdf>(8);
  // Prints one figure per currency. The tenant's shows even at zero; another is dropped when
  // nothing was due or paid in it. With 300 USD and 50 000 FC due, a USD tenant gets both amounts
  // on one line. The test looks at both sums, not at the figure asked for, so the three total
  // lines list the same currencies.
  const auto parDevise = [&](const std::function<qint64(const Cumul&)>& figure) {
    QStringList t;
    for (const Cumul& c : cumuls)
      if (&c == &cumuls.first() || c.du != 0 || c.paye != 0)
        t << montants::formatMontant(figure(c) / 100.0, c.devise);
    return t.join(QStringLiteral(" · "));
  };
  doc->ajouterBloc(recusLocataires::_kvRecu(QStringLiteral("Total dû"),
                                            parDevise([](const Cumul& c) { return c.du; }), true));
  doc->ajouterBloc(recusLocataires::_kvRecu(QStringLiteral("Total payé"),
                                            parDevise([](const Cumul& c) { return c.paye; }), true));
  // The floor at zero applies to each currency's total, not to each month. Months of 100 due and
  // 120 paid, then 100 due and 50 paid, give 200 - 170 = 30; an overpaid currency shows 0 and does
  // not reduce another's balance.
  doc->ajouterBloc(recusLocataires::_kvRecu(
      QStringLiteral("Reste"), parDevise([](const Cumul& c) { return std::max<qint64>(0, c.du - c.paye); }),
      true));
  doc->setTitre(QStringLiteral("HISTORIQUE DES LOYERS"));
  return doc;
}

std::unique_ptr<DocumentPdf> documentSituation(const Row& loc, const Rows& loyers, const Rows& garanties,
                                               double solde, const QString& equivalent) {
  const Rows impayes = loyersMois::moisImpayesReels(loc, loyers);
  const QString debut = loyersMois::moisDebutLoc(loc, loyers);
  auto doc = std::make_unique<DocumentPdf>(FormatPdf::a4(kMarge));
  doc->ajouterBloc(recusLocataires::_enteteRecu(QStringLiteral("SITUATION DU LOCATAIRE"), loc));
  doc->ajouter<EspacePdf>(8);
  const auto kv = [&doc](const QString& l, const QString& v, bool gras = false) {
    doc->ajouterBloc(recusLocataires::_kvRecu(l, v, gras));
  };
  kv(QStringLiteral("Loyer mensuel"),
     recusLocataires::montantTexte(lecteurNombre::champ(loc, "loyer_mensuel"), loc));
  if (!debut.isEmpty()) kv(QStringLiteral("Début de paiement"), debut);
  kv(QStringLiteral("Jour d'échéance"), enTexte::champ(loc, "jour_echeance"));
  kv(QStringLiteral("Solde de garantie"), recusLocataires::montantTexte(solde, loc), true);
  if (!equivalent.isEmpty()) kv(QStringLiteral("Équivalent garantie"), equivalent);
  kv(QStringLiteral("Mois impayés"), QString::number(impayes.size()), true);
  kv(QStringLiteral("Arriérés de loyer"),
     recusLocataires::montantTexte(loyersMois::arrieresCentimes(impayes) / 100.0, loc), true);

  // Without unpaid months the whole section is left out, whereas the history and the deposit
  // movements below are added even when they have no row.
  if (!impayes.isEmpty()) {
    rubrique(*doc, 12, QStringLiteral("Détail des mois impayés"), QColor(theme::kRougeErreur));
    auto t = tableau(
        {QStringLiteral("Période"), QStringLiteral("Dû"), QStringLiteral("Payé"), QStringLiteral("Reste")},
        0);
    for (const Row& m : impayes) {
      const double du = lecteurNombre::champ(m, "montant_du");
      const double paye = lecteurNombre::champ(m, "montant_paye");
      t->ajouterLigne({enTexte::champ(m, "periode"), montants::formatFr(du), montants::formatFr(paye),
                       montants::formatFr(du - paye)});
    }
    doc->ajouterBloc(std::move(t));
  }

  rubrique(*doc, 14, QStringLiteral("Historique des loyers"));
  auto h = tableau({QStringLiteral("Période"), QStringLiteral("Dû"), QStringLiteral("Payé"),
                    QStringLiteral("Dont garantie"), QStringLiteral("Statut")},
                   1);
  // Each rent row goes in, in the caller's order; unlike `documentHistorique`, nothing is sorted
  // or cut to a period.
  for (const Row& m : loyers)
    h->ajouterLigne({enTexte::champ(m, "periode"), montants::formatFr(lecteurNombre::champ(m, "montant_du")),
                     montants::formatFr(lecteurNombre::champ(m, "montant_paye")),
                     montants::formatFr(lecteurNombre::champ(m, "deduit_garantie")),
                     libellesCodes::libelleCode(enTexte::champ(m, "statut"))});
  doc->ajouterBloc(std::move(h));

  rubrique(*doc, 14, QStringLiteral("Mouvements de garantie"));
  auto g = tableau({QStringLiteral("Type"), QStringLiteral("Montant"), QStringLiteral("Motif")}, 1);
  for (const Row& m : garanties)
    g->ajouterLigne({libellesCodes::libelleCode(enTexte::champ(m, "type")),
                     montants::formatFr(lecteurNombre::champ(m, "montant")), enTexte::champ(m, "motif")});
  doc->ajouterBloc(std::move(g));
  doc->setTitre(QStringLiteral("SITUATION DU LOCATAIRE"));
  return doc;
}

}  // namespace relevesLocataire

namespace relevesLocataire {
namespace {
// Shows a month's instalments, then goes on to the cumulative receipt if asked. `mois` is taken by
// value so the row outlives the wait on the sheet; the amounts are read from it up front, and the
// receipt gets the same due, paid and remaining figures the sheet showed.
QCoro::Task<> detailTranches(QPointer<HotelLocataireDetailScreen> ecran, Row mois) {
  if (!ecran) co_return;
  const QVariantList liste = relevesLocataire::tranches(mois);
  const double du = lecteurNombre::champ(mois, "montant_du");
  const double paye = lecteurNombre::champ(mois, "montant_paye");
  // An overpaid month shows nothing left: 500 due and 520 paid gives 0, not -20.
  const double reste = std::max(0.0, du - paye);
  QString devise = enTexte::champ(mois, "devise");
  if (devise.isEmpty()) devise = ecran->_devise();
  const QString periode = enTexte::champ(mois, "periode");

  QVBoxLayout* bas = nullptr;
  QPointer<QDialog> d = elementsHotel::feuille(ecran, QStringLiteral("feuilleVersements"),
                                               QStringLiteral("Versements — ") + periode, &bas);
  d->setStyleSheet(
      QStringLiteral("QLabel[pastille=\"vert\"] { color: white; background: %1; border-radius: 16px; "
                     "font-weight: 600; }")
          .arg(QColor(theme::kVertSucces).name()));
  if (auto* titre = d->findChild<QLabel*>(QStringLiteral("titreFeuille"))) {
    QFont f = titre->font();
    f.setBold(true);
    f.setPixelSize(17);
    titre->setFont(f);
  }
  QLabel* resume = elementsHotel::texte(
      QStringLiteral("Dû ") + montants::formatFr(du) + QStringLiteral(" · Payé ") + montants::formatFr(paye) +
          QStringLiteral(" · Reste ") + montants::formatMontant(reste, devise),
      "resumeVersements", d, "discret");
  QFont fr = resume->font();
  fr.setPointSizeF(fr.pointSizeF() * 12.5 / 13);
  resume->setFont(fr);
  bas->addWidget(resume);
  auto* filet = new QFrame(d);
  filet->setFrameShape(QFrame::HLine);
  filet->setFrameShadow(QFrame::Plain);
  filet->setForegroundRole(QPalette::Midlight);
  bas->addWidget(filet);
  QVBoxLayout* l = saisieLocataires::corps(d, bas);
  if (liste.isEmpty())
    l->addWidget(elementsHotel::texte(QStringLiteral("Aucun versement enregistré."), "texteAucunVersement", d,
                                      "discret"));
  // Walked backwards, as `tranches` keeps the order of the JSON list: the last instalment recorded
  // comes at the top.
  for (auto it = liste.crbegin(); it != liste.crend(); ++it) {
    auto* ligne = surface::fond(d, "transparent", QStringLiteral("ligneVersement"));
    auto* h = disposition::ligne(ligne, {0, 4, 0, 4});
    auto* signe = elementsHotel::texte(QStringLiteral("$"), "signeVersement", ligne);
    signe->setProperty("pastille", "vert");
    signe->setFixedSize(32, 32);
    signe->setAlignment(Qt::AlignCenter);
    h->addWidget(signe);
    auto* textes = disposition::colonne(1);
    // An entry that is not an object still gets its line, with an amount of 0 and no subtitle.
    const double montant = it->typeId() == QMetaType::QVariantMap
                               ? hotelCalculs::nombre(it->toMap().value(QStringLiteral("montant")))
                               : 0.0;
    auto* titre = elementsHotel::texte(montants::formatMontant(montant, devise), "montantVersement", ligne);
    police::gras(titre);
    textes->addWidget(titre);
    const QString sous = relevesLocataire::sousTitreTranche(*it);
    if (!sous.isEmpty())
      textes->addWidget(elementsHotel::texte(sous, "sousTitreVersement", ligne, "discret"));
    h->addLayout(textes, 1);
    l->addWidget(ligne);
  }
  l->addStretch();
  auto* recu = bouton::simple(QStringLiteral("🖨  Reçu du loyer (cumul)"), d, "secondaire",
                              QStringLiteral("boutonRecuCumul"));
  recu->setAccessibleName(QStringLiteral("Reçu du loyer (cumul)"));
  recu->setMinimumHeight(44);
  bas->addWidget(recu);
  // This button accepts the sheet, and that result is what asks for the receipt below; a sheet
  // closed with any other result ends the coroutine without one.
  QObject::connect(recu, &QPushButton::clicked, d, &QDialog::accept);
  clavier::premierFocus(d, recu);
  elementsHotel::ouvrir(d, ecran);
  const bool imprimer = co_await dialogueDate::attendreOuvert(d) == QDialog::Accepted;
  // The pointer is tested since the sheet may have been destroyed with its window. Deletion waits
  // for the event loop, as the signal that closed the sheet may still be running.
  if (d) d->deleteLater();
  if (!imprimer || !ecran) co_return;
  // Named first: GCC 12 destroys the temporaries of an awaited call twice.
  const QString date = enTexte::champ(mois, "date_paiement");
  const QString statut = libellesCodes::libelleCode(enTexte::champ(mois, "statut"));
  co_await ecran->_recuLoyer(date, periode, statut, lecteurNombre::champ(mois, "deduit_garantie"), du, paye,
                             reste);
}

QCoro::Task<> historique(QPointer<HotelLocataireDetailScreen> ecran) {
  if (!ecran) co_return;
  const QDate aujourdhui = horloge::maintenant().date();
  // Starts from 1 January to today: on 15 May 2024 the range is January to May. The pair is
  // shared, so the picker's coroutine, the button labels and the code after the dialog see the
  // same dates.
  Bornes bornes = std::make_shared<std::pair<QDate, QDate>>(QDate(aujourdhui.year(), 1, 1), aujourdhui);

  QPointer<QDialog> d = new QDialog(ecran->window());
  d->setObjectName(QStringLiteral("dialogueHistoriqueLoyers"));
  d->setWindowTitle(QStringLiteral("Historique loyers — période"));
  d->setMinimumWidth(360);
  auto* l = new QVBoxLayout(d.data());
  l->setSpacing(10);
  l->addWidget(
      elementsHotel::texte(QStringLiteral("Historique loyers — période"), "titreDialogue", d, "titre"));
  const auto ligne = [&](const char* nom, const QString& signe, const QString& libelle) {
    auto* b = new QPushButton(d);
    b->setObjectName(QString::fromLatin1(nom));
    b->setProperty("signe", signe);
    b->setProperty("libelle", libelle);
    b->setProperty("role", "secondaire");
    b->setMinimumHeight(40);
    l->addWidget(b);
    return b;
  };
  QPushButton* du = ligne("ligneDu", QStringLiteral("📅"), QStringLiteral("Du"));
  QPushButton* au = ligne("ligneAu", QStringLiteral("🗓"), QStringLiteral("Au"));
  // Captures the shared pair, not the dates, and so reads the bounds as they are at each call.
  const auto montrer = [du, au, bornes] {
    for (auto [b, date] : {std::pair{du, bornes->first}, std::pair{au, bornes->second}})
      b->setText(b->property("signe").toString() + QStringLiteral("  ") + b->property("libelle").toString() +
                 QStringLiteral("  ") + date.toString(formatsDate::kMoisAnnee));
  };
  montrer();
  for (QPushButton* b : {du, au}) {
    QPointer<QPushButton> bouton(b);
    const bool debut = b == du;
    // The dialog is the context object, so the connection ends with it. The click comes after this
    // block has been left, hence copies instead of references to its locals.
    QObject::connect(b, &QPushButton::clicked, d, [bouton, debut, bornes, montrer] {
      lancerTache(choisirBorne(bouton, debut, bornes, montrer), kTache);
    });
  }
  auto* rangee = new QHBoxLayout;
  rangee->addStretch();
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("boutonAnnuler"));
  auto* generer = bouton::simple(QStringLiteral("Générer"), d, "primaire", QStringLiteral("boutonGenerer"));
  rangee->addWidget(annuler);
  rangee->addWidget(generer);
  l->addLayout(rangee);
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(generer, &QPushButton::clicked, d, &QDialog::accept);
  clavier::retour(d);
  clavier::actionPrincipale(d, generer);
  clavier::premierFocus(d, generer);
  poserVoile(d);
  d->open();
  const bool oui = co_await dialogueDate::attendreOuvert(d) == QDialog::Accepted;
  if (d) d->deleteLater();
  if (!oui || !ecran) co_return;
  // The rows are read after the wait, so a reload made while the dialog was open is taken into
  // account. The days picked do not count, just their months.
  std::unique_ptr<DocumentPdf> doc = relevesLocataire::documentHistorique(
      ecran->locataire(), ecran->loyers(), moisIso(bornes->first), moisIso(bornes->second));
  recusLocataires::_showRecuOptions(ecran, *doc, QStringLiteral("historique_loyers"));
}

// Nothing is awaited, so the screen tested at the top is still the one read for the document.
// Being a coroutine all the same lets `lancerSituation` start it as a task like the others. The
// document is lent by reference to the options and freed when this function ends.
QCoro::Task<> situationPdf(QPointer<HotelLocataireDetailScreen> ecran) {
  if (!ecran) co_return;
  std::unique_ptr<DocumentPdf> doc = relevesLocataire::documentSituation(
      ecran->locataire(), ecran->loyers(), ecran->garanties(), ecran->solde(), ecran->_garantieEquiv());
  recusLocataires::_showRecuOptions(ecran, *doc, QStringLiteral("situation_locataire"));
  co_return;
}
}  // namespace
}  // namespace relevesLocataire

namespace relevesLocataire {

QCoro::Task<> _detailTranches(QPointer<HotelLocataireDetailScreen> ecran, Row mois) {
  return detailTranches(ecran, std::move(mois));
}
QCoro::Task<> _historiqueLoyersDates(QPointer<HotelLocataireDetailScreen> ecran) { return historique(ecran); }
QCoro::Task<> _situationClientPdf(QPointer<HotelLocataireDetailScreen> ecran) { return situationPdf(ecran); }

// The row is copied into the coroutine's parameter before the first suspension, so the caller's
// reference may end as soon as this returns.
void lancerDetailTranches(HotelLocataireDetailScreen* ecran, const Row& mois) {
  lancerTache(_detailTranches(ecran, mois), kTache);
}
void lancerHistorique(HotelLocataireDetailScreen* ecran) {
  lancerTache(_historiqueLoyersDates(ecran), kTache);
}
void lancerSituation(HotelLocataireDetailScreen* ecran) { lancerTache(_situationClientPdf(ecran), kTache); }

}  // namespace relevesLocataire
