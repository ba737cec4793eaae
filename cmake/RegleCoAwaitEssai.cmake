# Shows that RegleCoAwait.cmake holds: sound coroutine code passes, and each refused shape, added
# alone to a small tree, fails naming its file and line.
#   cmake -DDOSSIER=<scratch folder> -P RegleCoAwaitEssai.cmake
cmake_minimum_required(VERSION 3.25)
set(essai_rca "${CMAKE_CURRENT_LIST_DIR}/RegleCoAwait.cmake")
if(NOT DOSSIER)
  message(FATAL_ERROR "DOSSIER manquant")
endif()
set(racine "${DOSSIER}/arbre_co_await")

# Awaited into a local, awaited after the test, operators inside the awaited call's arguments or in
# a comment or a text, a range-for over a local, a for whose body awaits.
set(essai_sain [=[
QCoro::Task<> f(bool a, QString t) {
  const bool ok = co_await g();
  if (!ok || !a) co_return;
  if (a && ok) co_await h();
  while (a && !ok) co_await h();
  co_await k(a ? 1 : 2, t.isEmpty() || a);
  const auto d = co_await dialogueDate::choisir(a ? x : nullptr,
                                                a && ok);
  // if (!co_await g() || a) in a comment
  qInfo() << "co_await g() || a" << (a ? 'x' : '?');
  const Rows lignes = co_await lire();
  for (const Row& r : lignes) co_await ecrire(r);
  for (const Row& r : lignes) {
    const bool v = co_await vide();
    if (r.isEmpty() || v) continue;
  }
  auto l = [a]() -> QCoro::Task<> { if (a) co_await h(); };
  co_return;
}
]=])

function(essai_rca_verifier attendu_ok motif)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DRACINE=${racine} -P "${essai_rca}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE sortie ERROR_VARIABLE sortie)
  if(attendu_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "Code sain refusé :\n${sortie}")
  endif()
  if(NOT attendu_ok)
    if(rc EQUAL 0)
      message(FATAL_ERROR "Forme refusée acceptée (${motif}) :\n${sortie}")
    endif()
    string(FIND "${sortie}" "${motif}" trouve)
    if(trouve EQUAL -1)
      message(FATAL_ERROR "Le refus ne nomme pas « ${motif} » :\n${sortie}")
    endif()
  endif()
endfunction()

function(essai_rca_arbre_sain)
  file(REMOVE_RECURSE "${racine}")
  file(WRITE "${racine}/src/recus/sain.cpp" "${essai_sain}")
endfunction()

essai_rca_arbre_sain()
essai_rca_verifier(TRUE "")

# The sound file is kept in the tree, so a case also shows that it does not hide the bad line.
# Each case: its text (\n between lines) # what the refusal names.
set(cas
    "\\n\\n  if (!co_await g() || !self) co_return~#src/a.cpp:3: co_await dans"
    "  if (a && !(co_await g())) {}#src/a.cpp:1: co_await dans"
    "  if (a &&\\n      co_await g()) {}#src/a.cpp:2: co_await dans"
    "  if (co_await attendre(d) != QDialog::Accepted || !ok) co_return~#src/a.cpp:1: co_await dans"
    "  const auto d = a ? co_await g() : co_await h()~#src/a.cpp:1: co_await dans"
    "  const int n =\\n      a ? 1\\n        : co_await h()~#src/a.cpp:3: co_await dans"
    "  x = co_await g() ? 1 : 2~#src/a.cpp:1: co_await dans"
    "  if (a && f(*co_await db.database(), b)) {}#src/a.cpp:1: co_await dans"
    "  for (const Row& r : co_await lire()) {}#src/a.cpp:1: boucle"
    "\\n  for (const std::pair<int, int>& p :\\n       co_await lire()) {}#src/a.cpp:3: boucle"
    "  for (const Row& r : (co_await appeler(x)).lignes) {}#src/a.cpp:1: boucle")
foreach(c IN LISTS cas)
  string(REPLACE "#" ";" parts "${c}")
  list(GET parts 0 texte)
  list(GET parts 1 motif)
  string(REPLACE "\\n" "\n" texte "${texte}")
  # A tilde stands for the semicolon, which a CMake list would cut on.
  string(REPLACE "~" ";" texte "${texte}")
  essai_rca_arbre_sain()
  file(WRITE "${racine}/src/a.cpp" "${texte}\n")
  essai_rca_verifier(FALSE "${motif}")
endforeach()
file(REMOVE_RECURSE "${racine}")
message(STATUS "Formes de co_await : le code sain passe, chaque forme refusée est nommée")
