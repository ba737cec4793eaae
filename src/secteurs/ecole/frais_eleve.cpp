#include "secteurs/ecole/frais_eleve.h"

#include <QDebug>

#include "core/erreur.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/sector_terms.h"
#include "impression/document_pdf.h"
#include "secteurs/ecole/blocs_pdf_ecole.h"
#include "secteurs/ecole/ecole_data_service.h"
#include "secteurs/ecole/inscription_ecole_service.h"

namespace fraisEleve {

double nombre(const QVariant& v) { return EcoleDataService::_d(v); }

QString deux(double v) { return montants::formatFixe(v, 2); }

LigneDue ligneDue(const Row& ligne, const QMap<QString, double>& payes, const QString& deviseFirme) {
  LigneDue l;
  l.ligne = ligne;
  l.code = ligne.value(QStringLiteral("code")).toString();
  l.nom = ligne.value(QStringLiteral("libelle")).toString();
  if (l.nom.isEmpty()) l.nom = l.code;
  l.devise = ligne.value(QStringLiteral("devise")).toString();
  if (l.devise.isEmpty()) l.devise = deviseFirme;
  l.du = nombre(ligne.value(QStringLiteral("montant")));
  l.paye = payes.value(l.code, 0);
  l.reste = l.du - l.paye;
  l.solde = montants::centimes(l.reste) <= 0;
  l.remise = InscriptionEcoleService::libelleRemise(ligne);
  return l;
}

QString LigneDue::detailRemise() const {
  if (remise.isEmpty()) return {};
  const QVariant plein = ligne.contains(QStringLiteral("plein")) ? ligne.value(QStringLiteral("plein"))
                                                                  : ligne.value(QStringLiteral("montant"));
  const QString motif = ligne.value(QStringLiteral("motif")).toString();
  return QStringLiteral("Plein ") + deux(nombre(plein)) + devise + QStringLiteral("  •  ") + remise +
         (motif.isEmpty() ? QString() : QStringLiteral(" (") + motif + QLatin1Char(')'));
}

QString LigneDue::detailMontants() const {
  return QStringLiteral("Dû ") + deux(du) + devise + QStringLiteral("   •   Payé ") + deux(paye) +
         QStringLiteral("   •   Reste ") + deux(reste);
}

QCoro::Task<Choix> charger(InscriptionEcoleService& inscriptions, Row apprenant, QString annee) {
  Choix c;
  c.deviseFirme = PreferencesStore::instance().texte(QStringLiteral("devise"));
  c.annee = annee.isEmpty() ? PreferencesStore::instance().texte(QStringLiteral("annee")) : annee;
  EcoleDataService& ecole = inscriptions.ecole();
  ecole.refresh();
  c.catalogue = co_await ecole.getFrais();
  const QString code = apprenant.value(QStringLiteral("code")).toString();
  Rows bareme;
  try {
    inscriptions.refresh();
    const double propre = nombre(apprenant.value(QStringLiteral("tot_frais")));
    bareme = co_await inscriptions.baremeAnnee(c.annee, c.catalogue, code, propre);
    c.dus = bareme;  // unfiltered if what follows fails
    c.payes = co_await ecole.getPayesParCategorie(code, c.annee);
    const auto ins = co_await inscriptions.getInscription(c.annee, code);
    QString classe = ins ? ins->value(QStringLiteral("classe")).toString() : QString();
    if (classe.isEmpty()) classe = apprenant.value(QStringLiteral("classe")).toString();
    classe = classe.trimmed();
    const bool nouveau = ins && ins->value(QStringLiteral("type_inscription")).toString() == QLatin1String("nouveau");
    const QSet<QString> alias = co_await inscriptions.aliasClasse(classe);
    c.dus = InscriptionEcoleService::filtrerBaremeAffichage(bareme, alias, classe, c.catalogue, nouveau, c.payes,
                                                           true);
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("Frais dus incomplets : ") + texteErreur(e);
  }
  co_return c;
}

QList<QPair<QString, double>> totauxParDevise(const Rows& historique) {
  QList<QPair<QString, double>> totaux;
  for (const Row& r : historique) {
    const QString devise = r.value(QStringLiteral("devise")).toString();
    const double v = nombre(r.value(QStringLiteral("tot_pv")));
    auto it = std::find_if(totaux.begin(), totaux.end(), [&](const auto& p) { return p.first == devise; });
    if (it == totaux.end())
      totaux.append({devise, v});
    else
      it->second += v;
  }
  return totaux;
}

QByteArray historiquePdf(const Rows& historique, const Row& apprenant, int* pages) {
  auto& p = PreferencesStore::instance();
  QList<QStringList> lignes;
  lignes.reserve(historique.size());
  for (const Row& r : historique)
    lignes.append({r.value(QStringLiteral("date_operation")).toString(), r.value(QStringLiteral("produit")).toString(),
                   deux(nombre(r.value(QStringLiteral("tot_pv")))), r.value(QStringLiteral("devise")).toString()});
  const QString titre = QStringLiteral("Historique de paiement");
  auto doc = blocsPdfEcole::document(titre);
  doc->ajouterBloc(blocsPdfEcole::_pdfTitleBar(p.texte(QStringLiteral("entreprise")),
                                               p.texte(QStringLiteral("nomsuccursale")), titre));
  const auto t = [&](const char* cle) { return apprenant.value(QString::fromLatin1(cle)).toString(); };
  doc->ajouterBloc(blocsPdfEcole::_pdfInfoBlock(
      {{Terms::etudiant(), (t("nom") + QLatin1Char(' ') + t("postnom") + QLatin1Char(' ') + t("prenom")).trimmed()},
       {QStringLiteral("Matricule"), t("code")},
       {Terms::classe(), t("classe")},
       {QStringLiteral("Section"), t("section")},
       {QStringLiteral("Adresse"), p.texte(QStringLiteral("adresse"))},
       {QStringLiteral("Tél"), p.texte(QStringLiteral("telephone"))},
       {QStringLiteral("Agent"), p.texte(QStringLiteral("nom"))},
       {QStringLiteral("Date"), blocsPdfEcole::dateImpression()}}));
  doc->ajouterBloc(blocsPdfEcole::_pdfTable(
      lignes, {QStringLiteral("Date"), QStringLiteral("Libellé"), QStringLiteral("Montant"), QStringLiteral("Devise")},
      9, {{2, blocsPdfEcole::Alignement::droite}}, {{0, 1.6}, {1, 2.2}, {2, 1.4}, {3, 1.0}}));
  blocsPdfEcole::Paires totaux;
  for (const auto& [devise, somme] : totauxParDevise(historique))
    totaux.append({devise.isEmpty() ? QStringLiteral("Total payé") : QStringLiteral("Total payé ") + devise,
                   deux(somme)});
  if (!totaux.isEmpty()) doc->ajouterBloc(blocsPdfEcole::_pdfTotals(totaux));
  QByteArray octets = doc->produire();
  if (pages) *pages = doc->nombrePages();
  return octets;
}
}  // namespace fraisEleve
