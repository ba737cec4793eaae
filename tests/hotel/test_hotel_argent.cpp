#include "core/montants.h"
#include "core/proprietaires.h"
#include "hotel_fixture.h"
#include "secteurs/hotel/hotel_service.h"
#include "support/semis_essai.h"

namespace testHotelArgent {

namespace {

// The room key is built the way `chambre()` builds it, so "12" gives "HCH12S1" and matches a room
// seeded in branch S1. The row has neither `iu` nor `statut`: a test that needs a known key or
// another state must insert it.
Row reservation(const QString& chambre = "12", const QVariant& acompte = 50.0) {
  return {{"chambre_numero", chambre},
          {"chambre_iu", "HCH" + chambre + "S1"},
          {"client_nom", "Kabila Jean"},
          {"client_tel", "0811"},
          {"date_debut", "2025-03-07T00:00:00.000"},
          {"date_fin", "2025-03-08T00:00:00.000"},
          {"acompte", acompte},
          {"devise", "USD"},
          {"mode_tarif", "nuitee"},
          {"prix_unitaire", 30},
          {"tarif_iu", "HTF1"}};
}
// Only the amount is set; the other fields keep the defaults of AcompteHotel.
AcompteHotel acompteDe(double montant) {
  AcompteHotel a;
  a.montant = montant;
  return a;
}
// Payment mode, category and reason are left at their defaults, which the refund checks rely on.
OptionsRemboursementHotel remb(const QString& chambre, const QString& bordereau) {
  OptionsRemboursementHotel o;
  o.chambreNumero = chambre;
  o.numBordereau = bordereau;
  return o;
}
}  // namespace

// Money rows as the cash report reads them, written and notified once, or not at all.
class HotelArgent : public HotelNotices {
 protected:
  // The clock is fixed after the parent's SetUp because that one sets 7 March 11:00 and would
  // overwrite it. The 7 seconds are there to show that the stored hour stops at the minute,
  // "09:05".
  void SetUp() override {
    HotelNotices::SetUp();
    // A fatal failure in the parent's SetUp only leaves that function, so it has to be tested
    // again before going on.
    if (HasFatalFailure()) return;
    horloge::fixer(QDateTime(QDate(2025, 3, 1), QTime(9, 5, 7)));
  }
};

TEST_F(HotelArgent, LignesDeVenteEtDeDepenseExactes) {
  HotelService s;
  // The reference is passed with spaces around it and is expected back trimmed, as "BK 77".
  const QString iu =
      attendre(s.enregistrerPaiementSejour("12", "Kabila", "0811", "USD", "Virement", 40, " BK 77 ", "HSE1"));
  EXPECT_TRUE(iu.startsWith("HAC")) << iu.toStdString();
  Row v = ligne("ventes", "iu = ?", {iu});
  // A stay's payment is stored as a sale of one unit: `facture` holds the stay's key, and `user`
  // and `id_user` come from the preferences, not from the arguments.
  const QList<std::pair<const char*, QVariant>> attendu{{"produit", "Séjour Ch. 12 - Kabila"},
                                                        {"id_produit", ""},
                                                        {"facture", "HSE1"},
                                                        {"client", "Kabila"},
                                                        {"tel_client", "0811"},
                                                        {"date_operation", "2025-03-01"},
                                                        {"heure", "09:05"},
                                                        {"user", "Aline"},
                                                        {"id_user", "reception@exemple.cd"},
                                                        {"status", "0"},
                                                        {"idm", "M1"},
                                                        {"id_suc", "S1"},
                                                        {"mode_paiement", "Virement"},
                                                        {"operation", "Sortie"},
                                                        {"devise", "USD"},
                                                        {"etat", "no"},
                                                        {"nature", "PAIEMENT SEJOUR HOTEL"},
                                                        {"num_bordereau", "BK 77"}};
  // Both sides are compared as text, so the column's storage type does not matter and a NULL
  // `id_produit` passes like an empty one.
  for (const auto& [cle, valeur] : attendu) EXPECT_EQ(v.value(cle).toString(), valeur.toString()) << cle;
  // Amounts are compared in whole centimes to keep floating-point noise out: 40 becomes 4000.
  EXPECT_EQ(montants::centimes(v.value("pv").toDouble()), 4000);
  EXPECT_EQ(montants::centimes(v.value("tot_pv").toDouble()), 4000);
  EXPECT_EQ(v.value("qte").toInt(), 1);
  EXPECT_EQ(notices.count("ventes"), 1);

  // Without a room and without a reference.
  const QString iu2 = attendre(s.enregistrerPaiementSejour("", "Kabila", "", "FC", "Cash", 10, "", "HSE1"));
  v = ligne("ventes", "iu = ?", {iu2});
  // With an empty room number the "Ch. ..." part disappears from the label instead of staying
  // blank.
  EXPECT_EQ(v.value("produit"), "Séjour - Kabila");
  EXPECT_TRUE(v.value("num_bordereau").isNull() || v.value("num_bordereau").toString().isEmpty());

  attendre(s.enregistrerRemboursement("Kabila", "USD", 15.5, remb("12", "CH-1")));
  // The refund's key is not taken from the call, so the row is found by its beneficiary; each
  // refund in this test therefore needs a different name.
  Row d = ligne("depenses", "beneficiaire = 'Kabila'");
  EXPECT_TRUE(d.value("iu").toString().startsWith("HRB"));
  EXPECT_EQ(d.value("motif"), "Remboursement séjour Ch. 12 - Kabila (départ anticipé)");
  EXPECT_EQ(d.value("categorie"), "Remboursement hôtel");
  // The month is written without a leading zero, "3" and not "03".
  EXPECT_EQ(d.value("mois"), "3");
  EXPECT_EQ(d.value("annee"), "2025");
  EXPECT_EQ(d.value("type_depense"), "Charge");
  // `remb` names no payment mode, so "Cash" is the default at work.
  EXPECT_EQ(d.value("mode_paiement"), "Cash");
  EXPECT_EQ(d.value("num_bordereau"), "CH-1");
  EXPECT_EQ(montants::centimes(d.value("montant").toDouble()), 1550);
  // The caller's own reason stands alone.
  OptionsRemboursementHotel propre;
  propre.categorie = "Restitution garantie";
  // A personal reason replaces the composed text entirely: no room, no client name and no "(départ
  // anticipé)" is added to it.
  propre.motifPerso = QString("Caution rendue");
  attendre(s.enregistrerRemboursement("Mado", "FC", 200, propre));
  d = ligne("depenses", "beneficiaire = 'Mado'");
  EXPECT_EQ(d.value("motif"), "Caution rendue");
  EXPECT_EQ(d.value("categorie"), "Restitution garantie");
}

TEST_F(HotelArgent, MontantNulOuNegatifNEcritNiNAnnonceNiNEnvoieRien) {
  // Both modes run the same amounts, since the guard must hold before the choice between local
  // write and post.
  for (const bool ligne : {false, true}) {
    SCOPED_TRACE(ligne ? "en ligne" : "local");
    enLigne(ligne);
    HotelService s;
    const int requetes = requetesHotel().size();
    // 0.004 is above zero but rounds to 0 centimes, so it must be treated like zero and not leave
    // a sale worth nothing.
    for (const double m : {0.0, -5.0, 0.004}) {
      // An empty key is how the caller learns that no sale was written.
      EXPECT_EQ(attendre(s.enregistrerVenteHotel("A", "", "FC", "x", "R", "Cash", m, "ACOMPTE HOTEL", "")),
                "");
      attendre(s.enregistrerRemboursement("A", "FC", m));
    }
    EXPECT_EQ(requetesHotel().size(), requetes);
  }
  // Checked once after both passes, so a stray local write made while online would show here too.
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM ventes").toInt(), 0);
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM depenses").toInt(), 0);
  EXPECT_TRUE(notices.isEmpty()) << notices.join(",").toStdString();
}

TEST_F(HotelArgent, ArgentEnLigneAvecSesChamps) {
  enLigne(true);
  HotelService s;
  attendre(s.enregistrerAcompteVente("", "Kabila", "0811", "FC", "Cash", 25000, "", "HRE1"));
  RequeteHttp r = requetesHotel().last();
  EXPECT_EQ(r.valeur("action"), "enregistrer_acompte");
  // Amounts travel as text with a decimal part even when they are whole: 25000 is sent as
  // "25000.0".
  EXPECT_EQ(r.valeur("montant"), "25000.0");
  EXPECT_EQ(r.valeur("produit"), "Acompte réservation - Kabila");
  EXPECT_EQ(r.valeur("reservation_iu"), "HRE1");
  EXPECT_EQ(r.valeur("heure"), "09:05");
  // An empty reference is left out of the post altogether, not sent as an empty field; `valeur`
  // alone would not show the difference, hence `aChamp`.
  EXPECT_FALSE(r.aChamp("num_bordereau"));
  attendre(s.enregistrerRemboursement("Kabila", "USD", 3, remb("", "N1")));
  r = requetesHotel().last();
  EXPECT_EQ(r.valeur("action"), "enregistrer_depense");
  EXPECT_EQ(r.valeur("mois"), "3");
  EXPECT_EQ(r.valeur("montant"), "3.0");
  EXPECT_EQ(r.valeur("num_bordereau"), "N1");
  // Online, the sale exists on the server only; a local copy as well would be a second record of
  // the same money.
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM ventes").toInt(), 0);
  // A refused or failing post reaches the caller.
  comportement(500, "{}");
  EXPECT_THROW(attendre(s.enregistrerAcompteVente("1", "K", "", "FC", "Cash", 5, "", "HRE1")),
               std::exception);
}

TEST_F(HotelArgent, ReservationUpsertChambreEtAcompte) {
  chambre("12");
  chambre("14");
  HotelService s;
  Row r = reservation();
  // Without a `statut` the reservation is stored as "reservee", and that state is what marks the
  // room as reserved.
  r.remove("statut");
  // `reserver` gives back the key of the deposit's sale, not that of the reservation, so the
  // reservation is looked up by client name.
  const QString iu = attendre(s.reserver(r, acompteDe(50)));
  const Row enr = ligne("hotel_reservations", "client_nom = 'Kabila Jean'");
  const QString iuRes = enr.value("iu").toString();
  EXPECT_TRUE(iuRes.startsWith("HRE"));
  EXPECT_EQ(enr.value("statut"), "reservee");
  EXPECT_EQ(valeur("SELECT statut FROM hotel_chambres WHERE numero = '12'"), "reservee");
  const Row v = ligne("ventes", "iu = ?", {iu});
  EXPECT_EQ(v.value("produit"), "Acompte réservation Ch. 12 - Kabila Jean");
  // The sale carries the reservation's key in `facture`; this is the link by which
  // `annulerAcompteVente` later finds the deposit.
  EXPECT_EQ(v.value("facture"), iuRes);
  EXPECT_EQ(v.value("nature"), "ACOMPTE HOTEL");
  EXPECT_EQ(v.value("devise"), "USD");
  EXPECT_EQ(notices.count("hotel_reservations"), 1);
  EXPECT_EQ(notices.count("ventes"), 1);

  // Saving again under its key overwrites the same row.
  const qint64 id = enr.value("id").toLongLong();
  // The same key with another state and another room: the row must be updated in place, keeping
  // its `id`, not deleted and inserted anew.
  Row maj = reservation();
  maj.insert("iu", iuRes);
  maj.insert("note", " VIP ");
  maj.insert("statut", "annulee");
  maj.insert("chambre_iu", "HCH14S1");
  attendre(s.saveReservation(maj));
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_reservations").toInt(), 1);
  EXPECT_EQ(ligne("hotel_reservations", "iu = ?", {iuRes}).value("id").toLongLong(), id);
  // Another state leaves its room alone; so does a reservation without a room key.
  EXPECT_EQ(valeur("SELECT statut FROM hotel_chambres WHERE numero = '14'"), "libre");
  // The room number is still there and only its key is missing, which shows that the room is
  // reached by key and not by number.
  Row sansChambre = reservation("14");
  sansChambre.remove("chambre_iu");
  attendre(s.saveReservation(sansChambre));
  EXPECT_EQ(valeur("SELECT statut FROM hotel_chambres WHERE numero = '14'"), "libre");
}

TEST_F(HotelArgent, UnEchecALAcompteNeLaissePasDeReservation) {
  chambre("12");
  // The trigger makes the insert into `ventes` fail, and that is the deposit's write. The
  // reservation and the room's state must then be undone with it, otherwise the room would stay
  // blocked by a booking whose deposit was never recorded.
  semis().execute(
      "CREATE TRIGGER refus_vente BEFORE INSERT ON ventes BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
  HotelService s;
  EXPECT_THROW(attendre(s.reserver(reservation(), acompteDe(50))), std::exception);
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_reservations").toInt(), 0);
  EXPECT_EQ(valeur("SELECT statut FROM hotel_chambres WHERE numero = '12'"), "libre");
  // A notice for a write that was undone would announce a row that does not exist.
  EXPECT_FALSE(notices.contains("hotel_reservations"));
}

TEST_F(HotelArgent, RetraitDAcompteSurToutesLesSuccursales) {
  chambre("12");
  HotelService s;
  Row r = reservation();
  // A key chosen beforehand lets the sales seeded below point at this reservation.
  r.insert("iu", "HRE1");
  attendre(s.reserver(r, acompteDe(50)));
  // The same deposit recorded by another branch, and a deposit of another reservation.
  semis().insert("ventes", {{"iu", "HACX"},
                            {"facture", "HRE1"},
                            {"idm", "M1"},
                            {"id_suc", "S2"},
                            {"nature", "ACOMPTE HOTEL"},
                            {"status", "0"},
                            {"etat", "ok"}});
  semis().insert("ventes", {{"iu", "HACY"},
                            {"facture", "HRE2"},
                            {"idm", "M1"},
                            {"id_suc", "S1"},
                            {"nature", "ACOMPTE HOTEL"},
                            {"status", "0"}});
  // Drops the notices of the booking, so those checked below can only come from the withdrawal.
  notices.clear();
  attendre(s.annulerAcompteVente("HRE1"));
  // Two rows are expected: the deposit just taken in S1 and the one seeded in S2, whose `etat`
  // goes from "ok" to "no". The match is on the reservation's key, whatever the branch.
  EXPECT_EQ(
      valeur("SELECT COUNT(*) FROM ventes WHERE facture = 'HRE1' AND status = '1' AND etat = 'no'").toInt(),
      2);
  EXPECT_EQ(valeur("SELECT status FROM ventes WHERE iu = 'HACY'"), "0");
  EXPECT_EQ(montants::centimes(valeur("SELECT acompte FROM hotel_reservations WHERE iu = 'HRE1'").toDouble()),
            0);
  // Only the deposit is withdrawn; the reservation itself stays in force with an amount of 0.
  EXPECT_EQ(valeur("SELECT statut FROM hotel_reservations WHERE iu = 'HRE1'"), "reservee");
  EXPECT_TRUE(notices.contains("ventes") && notices.contains("hotel_reservations"));
  // Twice is harmless.
  semis().execute("UPDATE ventes SET etat = 'ok'");
  // Setting `etat` to "ok" turns it into a probe: a row rewritten by the calls below would show
  // "no" again.
  semis().execute("UPDATE hotel_reservations SET etat = 'ok'");
  attendre(s.annulerAcompteVente("HRE1"));
  attendre(s.annulerAcompteVente(""));
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM ventes WHERE etat = 'no'").toInt(), 0);
  EXPECT_EQ(valeur("SELECT etat FROM hotel_reservations WHERE iu = 'HRE1'"), "ok");
}

TEST_F(HotelArgent, ReservationEnLigneDansLOrdreEtRetrait) {
  enLigne(true);
  HotelService s;
  Row r = reservation();
  r.insert("iu", "HRE9");
  r.insert("acompte", 5000);
  const int avant = requetesHotel().size();
  attendre(s.reserver(r, acompteDe(5000)));
  // `requetesHotel` unfolds the one combined call into its steps, which is why three posts are
  // seen here.
  QList<RequeteHttp> q = requetesHotel().mid(avant);
  ASSERT_EQ(q.size(), 3);
  EXPECT_EQ(q[0].valeur("action"), "save_reservation");
  EXPECT_EQ(q[0].valeur("acompte"), "5000.0");
  EXPECT_EQ(q[0].valeur("prix_unitaire"), "30.0");
  // The row has no `id_chambre`, so 0 is sent. `chambre_iu` stays out of the reservation's post,
  // yet the room's change still follows as a step of its own.
  EXPECT_EQ(q[0].valeur("id_chambre"), "0");
  EXPECT_FALSE(q[0].aChamp("chambre_iu"));
  EXPECT_EQ(q[1].valeur("action"), "set_chambre_statut");
  EXPECT_EQ(q[2].valeur("action"), "enregistrer_acompte");
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_reservations").toInt(), 0);

  // The withdrawal, then the row again with no deposit.
  attendre(s.annulerAcompteVente("HRE9"));
  q = requetesHotel().mid(avant + 3);
  // Only the last two posts are checked, which leaves room for others ahead of them.
  ASSERT_GE(q.size(), 2);
  EXPECT_EQ(q[q.size() - 2].valeur("action"), "annuler_acompte");
  EXPECT_EQ(q.last().valeur("action"), "save_reservation");
  EXPECT_EQ(q.last().valeur("acompte"), "0.0");
  EXPECT_EQ(q.last().valeur("iu"), "HRE9");
  const Rows liste = attendre(s.getReservations());
  ASSERT_EQ(liste.size(), 1);
  EXPECT_EQ(liste.first().value("acompte").toString(), "0.0");

  // A refused reservation keeps nothing: it and its deposit are one call.
  serveurEssai().setIntercepteur([](const RequeteHttp& x) -> std::optional<ReponseHttp> {
    // The match is on the raw text of `etapes`, so only the combined call is refused; nullopt lets
    // the other requests get their usual answer.
    if (!x.valeur("etapes").contains("save_reservation")) return std::nullopt;
    return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Chambre fermée"}});
  });
  // Counted with `appelsHotel`, as the steps unfolded by `requetesHotel` would count one call as
  // three.
  const int n = appelsHotel().size();
  try {
    attendre(s.reserver(r, acompteDe(10)));
    ADD_FAILURE() << "refus accepté";
  } catch (const std::exception& e) {
    // The server's own message must reach the caller unchanged.
    EXPECT_EQ(QString::fromUtf8(e.what()), "Chambre fermée");
  }
  EXPECT_EQ(appelsHotel().size(), n + 1);
}

TEST_F(HotelArgent, ClientsConnusEtStatutDeReservation) {
  chambre("12");
  semis().insert("hotel_sejours", {{"iu", "HSE1"},
                                   {"client_nom", " dupont "},
                                   {"client_tel", ""},
                                   {"societe", "ACME"},
                                   {"client_type", "societe"},
                                   {"idm", "M1"},
                                   {"id_suc", "S1"}});
  semis().insert("hotel_reservations", {{"iu", "HRE1"},
                                        {"client_nom", "Dupont"},
                                        {"client_tel", "0990 12 34"},
                                        {"statut", "annulee"},
                                        {"chambre_numero", "12"},
                                        {"idm", "M1"},
                                        {"id_suc", "S1"}});
  semis().insert("clients",
                 {{"client", "Mwamba"}, {"tel", "0811"}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", 0}});
  semis().insert("clients",
                 {{"client", "   "}, {"tel", "0822"}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", 0}});
  semis().insert("clients", {{"client", "Ailleurs"}, {"idm", "M1"}, {"id_suc", "S2"}, {"status", 0}});
  HotelService s;
  const Rows c = attendre(s.clientsConnus());
  // Of five seeded names two remain: " dupont " and "Dupont" merge despite case and spaces, while
  // the blank name and the client of branch S2 are left out. A cancelled reservation still counts
  // as a source.
  ASSERT_EQ(c.size(), 2);
  // The first in name order stays, with the other's telephone and the company kind.
  EXPECT_EQ(c[0].value("nom").toString().trimmed(), "dupont");
  EXPECT_EQ(c[0].value("tel"), "0990 12 34");
  EXPECT_EQ(c[0].value("societe"), "ACME");
  EXPECT_EQ(c[0].value("client_type"), "societe");
  EXPECT_EQ(c[1].value("nom"), "Mwamba");

  // Traced: "A" comes first without a telephone, the nameless row is dropped, " a" fills the gap
  // with "2", and "a " brings "3" too late because a number is already there.
  const Rows d = HotelService::_dedupeClients({{{"nom", "A"}, {"tel", ""}, {"client_type", "particulier"}},
                                               {{"nom", ""}, {"tel", "1"}},
                                               {{"nom", " a"}, {"tel", "2"}},
                                               {{"nom", "a "}, {"tel", "3"}}});
  ASSERT_EQ(d.size(), 1);
  EXPECT_EQ(d[0].value("tel"), "2");

  // Cancelling frees the room; a reservation kept "reservee" does not.
  semis().execute("UPDATE hotel_chambres SET statut = 'reservee'");
  attendre(s.changerStatutReservation("HRE1", "reservee", "HCH12S1"));
  EXPECT_EQ(valeur("SELECT statut FROM hotel_chambres"), "reservee");
  attendre(s.changerStatutReservation("HRE1", "annulee", "HCH12S1"));
  EXPECT_EQ(valeur("SELECT statut FROM hotel_chambres"), "libre");
  EXPECT_EQ(valeur("SELECT etat FROM hotel_reservations"), "no");

  enLigne(true);
  deposer("hotel_sejours", {QJsonObject{{"iu", "S9"}, {"client_nom", "Kasa"}, {"client_tel", "0977"}}});
  const Rows enLigneClients = attendre(s.clientsConnus());
  // One client only: online, the list is built from the server's rows and the local ones are not
  // mixed in.
  ASSERT_EQ(enLigneClients.size(), 1);
  EXPECT_EQ(enLigneClients[0].value("tel"), "0977");
  attendre(s.changerStatutReservation("HRE1", "annulee", "HCH12S1"));
  // The reservation's new state is posted before its room is freed.
  EXPECT_EQ(requetesHotel().at(requetesHotel().size() - 2).valeur("action"), "statut_reservation");
  EXPECT_EQ(requetesHotel().last().valeur("action"), "set_chambre_statut");
}

// Extension from the later of the planned exit and now, and its refusals.
TEST_F(HotelArgent, ProlongationEtAnnulationDeSejour) {
  // The cases below are worked out from 7 March 11:00, not from this class's usual 1 March.
  horloge::fixer(QDateTime(QDate(2025, 3, 7), QTime(11, 0)));
  chambre("12", "occupee");
  HotelService s;
  struct Cas {
    const char* nom;
    QString mode;
    QString sortie;
    QString entree;
    int quantite;
    QDateTime attendu;
  };
  const QDateTime maintenant = horloge::maintenant();
  // Each case picks a base, then adds the quantity in units of the mode. An exit on 8 March 12:00
  // is still ahead, so 2 nights give 10 March 12:00. An exit already past gives way to now, so 1
  // night ends on 8 March 11:00. Without an exit the entry takes its place: 15:00 plus 3 hours is
  // 18:00. A half-day is 12 hours and a month 30 days. The last case also shows that the preview
  // counts a quantity of 0 as 1.
  const std::vector<Cas> cas{
      {"+2 depuis demain 12:00", "nuitee", "2025-03-08T12:00:00.000", "2025-03-06T12:00:00.000", 2,
       QDateTime(QDate(2025, 3, 10), QTime(12, 0))},
      {"sortie passée comptée depuis maintenant", "nuitee", "2025-03-06T12:00:00.000",
       "2025-03-05T12:00:00.000", 1, maintenant.addDays(1)},
      {"sans sortie, depuis l'entrée future", "heure", "", "2025-03-07T15:00:00.000", 3,
       QDateTime(QDate(2025, 3, 7), QTime(18, 0))},
      {"sans sortie, entrée passée", "demi_journee", "", "2025-03-01T08:00:00.000", 1,
       maintenant.addSecs(12 * 3600)},
      {"mois de 30 jours", "mois", "2025-02-01T10:00:00.000", "2025-01-01T10:00:00.000", 1,
       maintenant.addDays(30)},
      {"mode inconnu comme la nuit", "semaine", "2025-03-09T10:00:00.000", "2025-03-01T10:00:00.000", 0,
       QDateTime(QDate(2025, 3, 10), QTime(10, 0))},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const Row sejour{{"mode_tarif", c.mode}, {"date_sortie_prevue", c.sortie}, {"date_entree", c.entree}};
    EXPECT_EQ(HotelService::apercuProlongation(sejour, c.quantite), c.attendu);
  }

  semis().insert("hotel_sejours", {{"iu", "HSE1"},
                                   {"chambre_numero", "12"},
                                   {"client_nom", "Kabila"},
                                   {"date_entree", "2025-03-06T12:00:00.000"},
                                   {"date_sortie_prevue", "2025-03-08T12:00:00.000"},
                                   {"statut", "en_cours"},
                                   {"idm", "M1"},
                                   {"id_suc", "S1"},
                                   {"etat", "ok"}});
  // A reservation at the new exit is free; one a minute earlier refuses, naming its client and dates.
  semis().insert("hotel_reservations", {{"iu", "HRE1"},
                                        {"chambre_numero", "12"},
                                        {"client_nom", "Mado"},
                                        {"date_debut", "2025-03-10T11:59:00.000"},
                                        {"date_fin", "2025-03-11T12:00:00.000"},
                                        {"statut", "reservee"},
                                        {"idm", "M1"},
                                        {"id_suc", "S1"}});
  Row sejour = ligne("hotel_sejours", "iu = 'HSE1'");
  // Two nights from 8 March 12:00 end on 10 March 12:00, one minute after Mado's arrival. A
  // returned text is the reason for refusal.
  EXPECT_EQ(attendre(s.prolongerSejour(&sejour, 2)), QString("Réservation Mado du 2025-03-10 au 2025-03-11"));
  // A refusal must leave both the caller's row and the stored one as they were.
  EXPECT_EQ(sejour.value("date_sortie_prevue"), "2025-03-08T12:00:00.000");
  EXPECT_EQ(valeur("SELECT etat FROM hotel_sejours WHERE iu = 'HSE1'"), "ok");
  semis().execute("UPDATE hotel_reservations SET date_debut = '2025-03-10T12:00:00.000'");
  // nullopt means the extension was made. The bounds may touch: an arrival at the very minute of
  // the new exit is no conflict.
  EXPECT_EQ(attendre(s.prolongerSejour(&sejour, 2)), std::nullopt);
  // The caller's row is updated through the pointer, so the next extension starts from 10 March
  // without reading the stay again.
  EXPECT_EQ(sejour.value("date_sortie_prevue"), "2025-03-10T12:00:00.000000");
  EXPECT_EQ(valeur("SELECT date_sortie_prevue FROM hotel_sejours WHERE iu = 'HSE1'"),
            "2025-03-10T12:00:00.000000");
  EXPECT_EQ(valeur("SELECT etat FROM hotel_sejours WHERE iu = 'HSE1'"), "no");
  // Another stay of the room collides; the stay itself never does.
  semis().insert("hotel_sejours", {{"iu", "HSE2"},
                                   {"chambre_numero", "12"},
                                   {"client_nom", "Kasa"},
                                   {"date_entree", "2025-03-12T00:00:00.000"},
                                   {"date_sortie_prevue", "2025-03-13T00:00:00.000"},
                                   {"statut", "en_cours"},
                                   {"idm", "M1"},
                                   {"id_suc", "S1"}});
  // Mado's booking would also overlap the next extension, so it is cancelled first; the refusal
  // can then only come from the other stay.
  semis().execute("UPDATE hotel_reservations SET statut = 'annulee'");
  // From 10 March 12:00 two more nights reach 12 March 12:00, past Kasa's entry at midnight that
  // day.
  EXPECT_EQ(attendre(s.prolongerSejour(&sejour, 2)), QString("Séjour en cours (Kasa)"));
  semis().execute("DELETE FROM hotel_sejours WHERE iu = 'HSE2'");
  Row sansIu;
  EXPECT_EQ(attendre(s.prolongerSejour(&sansIu, 1)), QString("Séjour introuvable."));
  // Unlike the preview, the real extension refuses a quantity of 0.
  EXPECT_EQ(attendre(s.prolongerSejour(&sejour, 0)), QString("Indiquez une durée d'au moins 1."));

  // A cancelled stay leaves both lists and frees its room, its money untouched.
  semis().insert("ventes", {{"iu", "HAC1"}, {"facture", "HSE1"}, {"idm", "M1"}, {"status", "0"}});
  attendre(s.annulerSejour("HSE1", "HCH12S1"));
  EXPECT_EQ(valeur("SELECT statut FROM hotel_sejours WHERE iu = 'HSE1'"), "annule");
  EXPECT_EQ(valeur("SELECT statut FROM hotel_chambres"), "libre");
  EXPECT_TRUE(attendre(s.getSejours("en_cours")).isEmpty());
  EXPECT_TRUE(attendre(s.getSejours("cloture")).isEmpty());
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM ventes WHERE status = '0'").toInt(), 1);

  enLigne(true);
  attendre(s.annulerSejour("HSE1", ""));
  // With an empty room key no room change follows, so the cancellation is the last post.
  EXPECT_EQ(requetesHotel().last().valeur("action"), "annuler_sejour");
}

TEST_F(HotelArgent, ReservationEnLigneSansReponseAbandonneeApres30Secondes) {
  enLigne(true);
  horloge::simulerDelais(true);  // the time-out runs only when the test moves the clock
  // The answer is held for 60 seconds, well past both time-outs, so neither attempt can succeed.
  comportement(200, R"({"status":"success"})", 60000);
  HotelService s;
  bool fini = false;
  QString erreur;
  // The coroutine gets its objects as reference parameters and not as captures: the lambda is a
  // temporary, destroyed while the coroutine is still suspended, and captures would go with it.
  // The three locals are declared before the task so that they outlive it.
  auto tache = [](HotelService& service, bool& f, QString& e) -> QCoro::Task<> {
    try {
      co_await service.reserver(reservation(), acompteDe(5));
    } catch (const std::exception& x) {
      e = QString::fromUtf8(x.what());
    }
    // Set after the catch, so that success and failure both end the wait; `erreur` tells them
    // apart.
    f = true;
  }(s, fini, erreur);
  // The server must hold the post before the clock runs, or the abort may beat its arrival.
  ASSERT_TRUE(attendreQue([&] { return appelsHotel().size() == 1; }));
  // One millisecond short of 30 seconds the call must still be pending; the single step that
  // follows reaches the limit exactly.
  ASSERT_TRUE(expirerRequetes(29999));
  epuiserEvenements();
  EXPECT_FALSE(fini);
  horloge::avancer(1);
  // Asked once more under its key for 10 seconds; then nothing follows the call that did not come back.
  ASSERT_TRUE(attendreQue([&] { return appelsHotel().size() == 2; }));
  ASSERT_TRUE(expirerRequetes(10000));
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_FALSE(erreur.isEmpty());
  // Real time is left to pass so that an unwanted third call would have arrived before the count.
  laisserPasserTempsReel(50);
  EXPECT_EQ(appelsHotel().size(), 2);
  // The same `cle` on both calls marks the second as a repeat of the same operation, not a new
  // booking.
  EXPECT_EQ(appelsHotel().last().valeur("cle"), appelsHotel().first().valeur("cle"));
  horloge::simulerDelais(false);
}

}  // namespace testHotelArgent
