// The LAPACK libraries the matrix benchmarks compare with, loaded at run time from their own
// Debian folders so that one process measures each of them, whatever the system's default
// BLAS/LAPACK alternative is:
//   "LAPACK"    the reference LAPACK on the reference BLAS (liblapack3, libblas3; the -dev
//               packages liblapack-dev, libblas-dev install them);
//   "OpenBLAS"  OpenBLAS's LAPACK, single-threaded: libopenblas0-serial, or else
//               libopenblas0-pthread with one thread.
// A library that is not installed is left out and named on stderr with its package.
#pragma once

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

struct LapackReference {
  using Getrf = void (*)(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
  using Getri = void (*)(const int* n, double* a, const int* lda, const int* ipiv, double* work, const int* lwork,
                         int* info);
  using Syev = void (*)(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w,
                        double* work, const int* lwork, int* info, size_t jobzLen, size_t uploLen);
  using Gesdd = void (*)(const char* jobz, const int* m, const int* n, double* a, const int* lda, double* s, double* u,
                         const int* ldu, double* vt, const int* ldvt, double* work, const int* lwork, int* iwork,
                         int* info, size_t jobzLen);

  std::string name;
  Getrf getrf = nullptr;
  Getri getri = nullptr;
  Syev syev = nullptr;
  Gesdd gesdd = nullptr;
};

namespace detail {

constexpr const char* kLibraryFolder = "/usr/lib/x86_64-linux-gnu/";

// Loads `lapack` after the libraries it must bind to (by their full paths, so that a
// dependency named by its soname resolves to them, not to the system's alternative). Each
// library stays local to its handle: the two LAPACKs never see each other's symbols.
inline bool Load(LapackReference* r, const std::vector<std::string>& first, const std::string& lapack) {
  for (const std::string& path : first)
    if (!dlopen((kLibraryFolder + path).c_str(), RTLD_NOW | RTLD_LOCAL)) return false;
  void* handle = dlopen((kLibraryFolder + lapack).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return false;
  r->getrf = reinterpret_cast<LapackReference::Getrf>(dlsym(handle, "dgetrf_"));
  r->getri = reinterpret_cast<LapackReference::Getri>(dlsym(handle, "dgetri_"));
  r->syev = reinterpret_cast<LapackReference::Syev>(dlsym(handle, "dsyev_"));
  r->gesdd = reinterpret_cast<LapackReference::Gesdd>(dlsym(handle, "dgesdd_"));
  return r->getrf && r->getri && r->syev && r->gesdd;
}

// One thread for OpenBLAS however it was built; the variable is read when the library loads.
inline void OneOpenBlasThread(const std::string& openblas) {
  setenv("OPENBLAS_NUM_THREADS", "1", 1);
  if (void* handle = dlopen((kLibraryFolder + openblas).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD))
    if (auto set = reinterpret_cast<void (*)(int)>(dlsym(handle, "openblas_set_num_threads"))) set(1);
}

}  // namespace detail

// The references that are installed, the reference LAPACK first.
inline std::vector<LapackReference> LoadLapackReferences() {
  std::vector<LapackReference> found;
  LapackReference reference{"LAPACK"};
  if (detail::Load(&reference, {"blas/libblas.so.3"}, "lapack/liblapack.so.3"))
    found.push_back(reference);
  else
    std::fprintf(stderr, "reference LAPACK not found: apt-get install -y liblapack-dev\n");

  LapackReference openblas{"OpenBLAS"};
  bool loaded = false;
  for (const char* variant : {"openblas-serial", "openblas-pthread"}) {
    const std::string folder = std::string(variant) + "/";
    setenv("OPENBLAS_NUM_THREADS", "1", 1);
    if (detail::Load(&openblas, {folder + "libopenblas.so.0"}, folder + "liblapack.so.3")) {
      detail::OneOpenBlasThread(folder + "libopenblas.so.0");
      std::fprintf(stderr, "OpenBLAS: %s, one thread\n", variant);
      loaded = true;
      break;
    }
  }
  if (loaded)
    found.push_back(openblas);
  else
    std::fprintf(stderr, "OpenBLAS not found: apt-get install -y libopenblas0-serial\n");
  return found;
}

inline std::vector<std::string> Names(const std::vector<LapackReference>& references) {
  std::vector<std::string> names;
  for (const auto& r : references) names.push_back(r.name);
  return names;
}

}  // namespace bench
