/*
 * Builds two PDF documents about a pupil, a fee statement and an identity sheet, and supplies
 * their file names and the photo bytes. Both builders work the same way: they append blocks to a
 * document in printing order, call produire(), then report the page count if the caller asked for
 * it. They share the helpers that turn fee lines into table rows and headings, so the two fee
 * tables keep the same layout. Letterhead texts are read from the preferences at each call, and
 * pupil and year data come from the Parcours passed in. lirePhoto is the one asynchronous step; it
 * returns either bytes that decode as an image or nothing, which fichePdf accepts as "no photo".
 */
#include "secteurs/ecole/parcours_eleve_pdf.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include "core/chemins.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/termes_secteur.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"
#include "secteurs/ecole/blocs_pdf_ecole.h"
#include "secteurs/ecole/parcours_eleve.h"

namespace parcoursEleve {
namespace parcoursElevePdf {
namespace {
// The key goes through fromLatin1, so it must be plain Latin-1 text.
QString champ(const Row& r, const char* cle) { return r.value(QString::fromLatin1(cle)).toString(); }
// Printed under the fee table of either document when the year has baremeEnregistre false; it
// explains why amounts to pay and balances may show only a dash.
const QString kNoteBareme =
    QStringLiteral("Bareme non enregistre pour cette annee : seuls les montants payes sont certains.");

// Fee rows then one total row per currency; `sans` stands for a missing amount to pay.
QList<QStringList> lignesFrais(const QList<_LigneFrais>& lignes, const QString& sans, bool avecAnnees) {
  // Each row must have as many cells as entetesFrais gives headings for the same flag: five, or
  // six with the years column.
  QList<QStringList> r;
  for (const _LigneFrais& l : lignes) {
    // The balance is subtracted in whole centimes and divided by 100 only for display, which keeps
    // floating-point residue out of it: 150.00 to pay and 60.50 paid give 15000 - 6050 = 8950, so
    // 89.50. Without an amount to pay there is nothing to subtract from, so both that cell and the
    // balance show `sans`, while the paid amount is still printed.
    QStringList c{
        l.libelle, l.aPayer ? montants::formatFr(*l.aPayer, 2) : sans, montants::formatFr(l.paye, 2),
        l.aPayer
            ? montants::formatFr(double(montants::centimes(*l.aPayer) - montants::centimes(l.paye)) / 100, 2)
            : sans,
        l.devise};
    if (avecAnnees) c << QString::number(l.annees);
    r << c;
  }
  // Currencies are never added together: lines in two currencies end with two total rows. An empty
  // currency gives the bare label "TOTAL", without a trailing space.
  for (const TotalDevise& t : totauxParDevise(lignes)) {
    QStringList c{t.devise.isEmpty() ? QStringLiteral("TOTAL") : QStringLiteral("TOTAL ") + t.devise,
                  montants::formatFr(t.aPayer, 2), montants::formatFr(t.paye, 2),
                  montants::formatFr(t.cumul.solde(), 2), t.devise};
    // The years count has no total, but the empty cell keeps this row as wide as the others.
    if (avecAnnees) c << QString();
    r << c;
  }
  return r;
}

// The order here is the cell order of lignesFrais; a column added or moved in one must be changed
// in the other.
QStringList entetesFrais(bool avecAnnees) {
  QStringList e{QStringLiteral("Libellé"), QStringLiteral("À payer"), QStringLiteral("Payé"),
                QStringLiteral("Solde"), QStringLiteral("Devise")};
  if (avecAnnees) e << QStringLiteral("Années");
  return e;
}

StylePdf style(double taille, bool gras, QColor couleur = Qt::black) {
  StylePdf s;
  s.taille = taille;
  s.gras = gras;
  s.couleur = couleur;
  return s;
}

// The identity table: a bold label on light blue-grey beside its value, thin grey borders.
class Table2col : public BlocPdf {
 public:
  explicit Table2col(QList<QPair<QString, QString>> paires) : _paires(std::move(paires)) {}
  // Gives one slice per pair, each 17 high, and ignores the width offered because the text is not
  // wrapped and so cannot change the height. The slice height and the rectangles drawn below must
  // stay equal, or rows would overlap or leave gaps.
  DecoupePdf decouper(double) const override {
    DecoupePdf d;
    for (const auto& [libelle, valeur] : _paires) {
      TranchePdf t;
      t.hauteur = 17;
      // The two strings are captured by value, so the drawing function does not depend on this
      // block when it is called later.
      t.dessiner = [libelle, valeur](QPainter& p, double x, double y, double largeur) {
        // The label takes the width divided by 2.7 and the value the rest: a 540 wide table splits
        // into 200 and 340.
        const double l1 = largeur / 2.7;
        const QRectF g(x, y, l1, 17), v(x + l1, y, largeur - l1, 17);
        p.save();
        p.fillRect(g, QColor(234, 240, 242));
        p.setPen(QPen(QColor(200, 200, 200), 0.5));
        p.drawRect(g);
        p.drawRect(v);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSizeF(8.5);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(g.adjusted(5, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, libelle);
        f.setBold(false);
        p.setFont(f);
        p.drawText(v.adjusted(5, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, valeur);
        p.restore();
      };
      d.tranches.push_back(t);
    }
    return d;
  }

 private:
  QList<QPair<QString, QString>> _paires;
};

// The photo filling a 100 by 120 point frame, centred, cropped to it.
class Photo : public BlocPdf {
 public:
  explicit Photo(QImage image) : _image(std::move(image)) {}
  DecoupePdf decouper(double) const override {
    DecoupePdf d;
    TranchePdf t;
    // The 120 high frame plus 4 above and 4 below.
    t.hauteur = 128;
    // A local copy lets the lambda hold the image itself rather than `this`; QImage shares its
    // pixels, so the copy is cheap.
    const QImage image = _image;
    t.dessiner = [image](QPainter& p, double x, double y, double largeur) {
      const QRectF cadre(x + (largeur - 100) / 2, y + 4, 100, 120);
      // The target is the frame at four times its size, with the same 5:6 ratio, so drawing it
      // into the frame does not distort it. Expanding makes the image cover the target and
      // overflow on one side at most; the overflow is then cut equally from both ends. A 600 by
      // 600 photo becomes 480 by 480, and 40 pixels go from the left and 40 from the right.
      const QImage rognee =
          image.scaled(QSize(400, 480), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
      const QRect milieu((rognee.width() - 400) / 2, (rognee.height() - 480) / 2, 400, 480);
      p.drawImage(cadre, rognee.copy(milieu));
      p.save();
      p.setPen(QPen(QColor(170, 170, 170), 0.7));
      p.drawRect(cadre);
      p.restore();
    };
    d.tranches.push_back(t);
    return d;
  }

 private:
  QImage _image;
};

// Blank text and the exact words "no" and "inconnu" count as no value. The comparison is
// case-sensitive, so "No" would be printed.
bool valeurUtile(const QString& v) {
  return !v.trimmed().isEmpty() && v != QLatin1String("no") && v != QLatin1String("inconnu");
}
}  // namespace
}  // namespace parcoursElevePdf

// A null `a` asks for the statement over all years; otherwise the statement covers that year
// alone. `pages` may be null.
QByteArray fraisPdf(const Parcours& p, const _AnneeParcours* a, int* pages) {
  const QString titre = a ? QStringLiteral("Frais - ") + a->annee : QStringLiteral("Frais - total general");
  auto doc = blocsPdfEcole::document(titre);
  doc->ajouterBloc(blocsPdfEcole::_pdfTitleBar(preference::texte(QStringLiteral("entreprise")),
                                               preference::nomSuccursale(), titre));
  blocsPdfEcole::Paires infos{{QStringLiteral("Adresse"), preference::texte(QStringLiteral("adresse"))},
                              {QStringLiteral("Tél"), preference::texte(QStringLiteral("telephone"))},
                              {QStringLiteral("Agent"), preference::texte(QStringLiteral("nom"))},
                              {QStringLiteral("Date"), blocsPdfEcole::dateImpression()},
                              {TermesSecteur::etudiant(), p.nomComplet()},
                              {QStringLiteral("Matricule"), p.matricule()}};
  QList<_LigneFrais> lignes;
  if (a) {
    infos << QPair{TermesSecteur::annee(), a->annee}
          << QPair{TermesSecteur::classe(), _nomRef(p.classes(), a->classe)}
          << QPair{QStringLiteral("Section"), _nomRef(p.sections(), a->section)}
          << QPair{QStringLiteral("Option"), _nomRef(p.options(), a->option)}
          << QPair{QStringLiteral("Statut"), _statutAffiche(*a, p.anneeCourante()).texte};
    // Attendance days are listed only when the data is not online.
    if (!p.enLigne()) infos << QPair{QStringLiteral("Jours de présence"), QString::number(a->joursPresence)};
    lignes = a->frais;
  } else {
    QStringList noms;
    for (const _AnneeParcours& x : p.annees()) noms << x.annee;
    infos << QPair{QStringLiteral("Années"), noms.join(QStringLiteral(", "))};
    // The merged lines carry a number of years each, which is why the sixth column appears only in
    // this case.
    lignes = _totalGeneral(p.annees());
  }
  doc->ajouterBloc(blocsPdfEcole::_pdfInfoBlock(infos));
  // `!a` is passed to both the rows and the headings, which keeps their column counts equal.
  doc->ajouterBloc(blocsPdfEcole::_pdfTable(parcoursElevePdf::lignesFrais(lignes, QStringLiteral("-"), !a),
                                            parcoursElevePdf::entetesFrais(!a), 9));
  if (a && !a->baremeEnregistre) {
    doc->ajouter<EspacePdf>(4);
    doc->ajouter<TextePdf>(parcoursElevePdf::kNoteBareme,
                           parcoursElevePdf::style(8, false, QColor(117, 117, 117)));
  }
  QByteArray octets = doc->produire();
  if (pages) *pages = doc->nombrePages();
  return octets;
}

QByteArray fichePdf(const Parcours& p, const _AnneeParcours& a, const QByteArray& photo, int* pages) {
  const Row& e = p.apprenant();
  const QString titre =
      QStringLiteral("Fiche ") + TermesSecteur::etudiantMin() + QStringLiteral(" - ") + a.annee;
  auto doc = blocsPdfEcole::document(titre);
  doc->ajouterBloc(blocsPdfEcole::_pdfTitleBar(preference::texte(QStringLiteral("entreprise")),
                                               preference::nomSuccursale(), titre));
  doc->ajouterBloc(blocsPdfEcole::_pdfInfoBlock(
      {{QStringLiteral("Établissement"), preference::texte(QStringLiteral("entreprise"))},
       {QStringLiteral("Adresse"), preference::texte(QStringLiteral("adresse"))},
       {QStringLiteral("Tél"), preference::texte(QStringLiteral("telephone"))}}));
  // Empty or undecodable bytes give a null image, and the sheet is then printed without the photo
  // block. Photo relies on this test, as it scales and crops without checking.
  const QImage image = QImage::fromData(photo);
  if (!image.isNull()) doc->ajouter<parcoursElevePdf::Photo>(image);
  doc->ajouter<EspacePdf>(6);
  doc->ajouter<TextePdf>(QStringLiteral("Identité de l'") + TermesSecteur::etudiantMin(),
                         parcoursElevePdf::style(11, true, QColor(0x00, 0x20, 0x60)));
  doc->ajouter<EspacePdf>(4);
  // The order of this list is the printing order. Entries without a useful value are dropped
  // below, so the table's height varies with what is known about the pupil.
  const QList<QPair<QString, QString>> toutes{
      {QStringLiteral("Nom"), parcoursElevePdf::champ(e, "nom")},
      {QStringLiteral("Post-nom"), parcoursElevePdf::champ(e, "postnom")},
      {QStringLiteral("Prénom"), parcoursElevePdf::champ(e, "prenom")},
      {QStringLiteral("Sexe"), parcoursElevePdf::champ(e, "sexe")},
      {QStringLiteral("Matricule"), p.matricule()},
      {QStringLiteral("Né(e) le"), parcoursElevePdf::champ(e, "date_naissance")},
      {QStringLiteral("Lieu naissance"), parcoursElevePdf::champ(e, "lieu_naissance")},
      {QStringLiteral("École provenance"), parcoursElevePdf::champ(e, "ecole_provenance")},
      {TermesSecteur::annee(), a.annee},
      {TermesSecteur::classe(), _nomRef(p.classes(), a.classe)},
      {QStringLiteral("Section"), _nomRef(p.sections(), a.section)},
      {QStringLiteral("Option"), _nomRef(p.options(), a.option)},
      {QStringLiteral("Père"), parcoursElevePdf::champ(e, "nom_pere")},
      {QStringLiteral("Tél père"), parcoursElevePdf::champ(e, "tel_pere")},
      {QStringLiteral("Mère"), parcoursElevePdf::champ(e, "nom_mere")},
      {QStringLiteral("Tél mère"), parcoursElevePdf::champ(e, "tel_mere")},
      {QStringLiteral("Tuteur"), parcoursElevePdf::champ(e, "tutaire")},
      {QStringLiteral("Tél tuteur"), parcoursElevePdf::champ(e, "tel_tutaire")},
      {QStringLiteral("Adresse"), parcoursElevePdf::champ(e, "adresse")},
      {QStringLiteral("Email"), parcoursElevePdf::champ(e, "email")}};
  QList<QPair<QString, QString>> identite;
  for (const auto& paire : toutes)
    if (parcoursElevePdf::valeurUtile(paire.second)) identite << paire;
  doc->ajouter<parcoursElevePdf::Table2col>(identite);
  doc->ajouter<EspacePdf>(10);
  doc->ajouter<TextePdf>(QStringLiteral("Frais ") + a.annee, parcoursElevePdf::style(11, true));
  doc->ajouter<EspacePdf>(4);
  doc->ajouterBloc(
      blocsPdfEcole::_pdfTable(parcoursElevePdf::lignesFrais(a.frais, QStringLiteral("—"), false),
                               parcoursElevePdf::entetesFrais(false), 9));
  if (!a.baremeEnregistre) {
    doc->ajouter<EspacePdf>(4);
    doc->ajouter<TextePdf>(parcoursElevePdf::kNoteBareme,
                           parcoursElevePdf::style(8, false, QColor(117, 117, 117)));
  }
  doc->ajouter<EspacePdf>(10);
  doc->ajouter<TextePdf>(QStringLiteral("Fiche générée le ") +
                             horloge::maintenant().toString(formatsDate::kMomentStocke) +
                             QStringLiteral(" par ") + preference::texte(QStringLiteral("nom")),
                         parcoursElevePdf::style(8, false, QColor(117, 117, 117)));
  QByteArray octets = doc->produire();
  // Read after produire(), once the pages have been laid out.
  if (pages) *pages = doc->nombrePages();
  return octets;
}

// Gives a base name without extension. The year is passed through nomFichierSur because it is free
// text that ends up in a file name.
QString nomFrais(const _AnneeParcours* a) {
  return a ? QStringLiteral("frais_") + chemins::nomFichierSur(a->annee) : QStringLiteral("frais_total");
}

QString nomFiche(const QString& matricule, const _AnneeParcours& a) {
  return QStringLiteral("fiche_") + chemins::nomFichierSur(matricule) + QLatin1Char('_') +
         chemins::nomFichierSur(a.annee);
}

// The row is taken by value because the coroutine suspends during the download; a reference could
// outlive the caller's row.
QCoro::Task<QByteArray> lirePhoto(Row apprenant, int delaiMs) {
  const QString url = apprenant.value(QStringLiteral("photo_url")).toString().trimmed();
  QByteArray octets;
  // Only a web address: another value could name a local file that the shared sheet would carry.
  if (url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
      url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
    const ReponseServeur r = co_await ServeurClient::instance().get(url, {}, delaiMs);
    // Any status other than 200 leaves the bytes empty, which ends as "no photo" rather than as an
    // error.
    if (r.ok() && r.statutHttp == 200) octets = r.corps;
  } else {
    // The local path is used only when `photo_url` is blank. An address that is filled in but not
    // http or https does not fall back to it.
    const QString photo = apprenant.value(QStringLiteral("photo")).toString();
    if (!url.isEmpty()) {
      // A server value that is no web address gives no photo.
    } else if (!photo.isEmpty() && photo != QLatin1String("no")) {
      QFile f(photo);
      if (f.exists() && f.open(QIODevice::ReadOnly)) octets = f.readAll();
    }
  }
  // Decoding is tried here so that callers never receive bytes that are not an image, such as a
  // web page answered with status 200 or a damaged file.
  if (QImage::fromData(octets).isNull()) co_return QByteArray();
  co_return octets;
}
}  // namespace parcoursEleve
