# The two front doors: `make run` and `make test`. Both install what is missing first.
.PHONY: run test tidy bench bootstrap build format clean

RELEASE_DIR := build/release
BENCH_DIR := build/bench

bootstrap:
	@scripts/bootstrap

build: bootstrap
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTULVO_BUILD_TESTS=OFF
	cmake --build $(RELEASE_DIR) --target tulvo

run: build
	scripts/run $(RELEASE_DIR)/src/app/tulvo

test: bootstrap
	scripts/test

# The naming rule over every source (`make test` checks the files changed since the last clean run).
tidy: bootstrap
	scripts/tidy

bench: bootstrap
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTULVO_BUILD_BENCH=ON
	cmake --build $(BENCH_DIR) --target tulvo_bench

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
